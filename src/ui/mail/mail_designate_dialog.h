#pragma once

#include "ui/frame/kv_dialog.h"
#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class MailAnticipationClient;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

// What one opening of the designated-game dialog lists: the member's contacts, the own
// designations that wait for the opponent, and the received ones, oldest first.
struct DesignateBook {
    QList<Json> contacts;
    QList<Json> ownPending;
    QList<Json> received;
};

// The designated-game dialog (指定対局申込): a public name typed or a contact picked, the
// contacts added and removed, own designations withdrawn. It answers
// {"action": "apply", "name"} or {"action": "confirm", "item": a received designation};
// 閉じる and a click outside answer nothing. A failed request shows on its error line,
// which keeps the last error until the dialog closes.
class DesignateDialog : public KvDialogOf<Json> {
public:
    // `context` sizes the body to its window; the client must outlive the dialog.
    DesignateDialog(QWidget* context, MailAnticipationClient* client, const QString& me,
                    std::shared_ptr<DesignateBook> book, const QString& initialName);

    // Own pending and received from the designation status; on any failure (an item that
    // is not a map too) both lists stay as they were.
    static Pending<std::monostate> loadOutgoing(MailAnticipationClient* client, const QString& me,
                                                std::shared_ptr<DesignateBook> book, QObject* context);

    QLineEdit* nameField() const { return _field; }
    QPushButton* fieldButton() const { return _fieldButton; }
    QLabel* hintLine() const { return _hint; }
    QLabel* errorLine() const { return _error; }
    QListWidget* contactList() const { return _contacts; }
    std::optional<QString> selectedContact() const { return _selected; }
    const DesignateBook& book() const { return *_book; }

private:
    void rebuild();
    void fillContacts();
    void fillPending();
    void reload();
    void fieldPressed();
    void addContact();
    void removeContact();
    void cancelOwn(const Json& item);
    // A refusal shows on the error line; any other failure shows nothing.
    void failed(const Failure& failure);

    MailAnticipationClient* _client;
    QString _me;
    std::shared_ptr<DesignateBook> _book;
    std::optional<QString> _selected;
    QString _errorText;
    QLineEdit* _field = nullptr;
    QPushButton* _fieldButton = nullptr;
    QLabel* _hint = nullptr;
    QPushButton* _remove = nullptr;
    QLabel* _empty = nullptr;
    QListWidget* _contacts = nullptr;
    QWidget* _pending = nullptr;
    QVBoxLayout* _pendingColumn = nullptr;
    QLabel* _error = nullptr;
    QPushButton* _applyButton = nullptr;
};
