#pragma once

#include "net/lobby/kv_member_info.h"
#include "net/lobby/my_page_ops.h"

#include <QList>
#include <QWidget>

#include <array>
#include <optional>

class FeePaySection;
class KvMessageLine;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class WithdrawSection;

// The settings screen's tab マイページ: the member record as the service keeps it (to
// look at only), the second and third name pairs, the password, and the sections of card
// payment and withdrawal. A section is there only when its operation was given; without
// a member record the tab says so and offers only the terms and the about page. What it
// does takes effect on the service at once.
class MyPageTab : public QWidget {
    Q_OBJECT
public:
    MyPageTab(const std::optional<KvMemberInfo>& record, const MyPageOps& ops, QWidget* parent = nullptr);

    // Starts reading the payment and withdrawal states (the screen has started).
    void start();
    // Stops what runs on its own (the screen closes).
    void stop();

    // "登録" (clear false) or "消す" (clear true) of name slot 2 or 3.
    void saveSlot(qint64 n, bool clear);
    // "変更する" of the password section.
    void changePassword();

    FeePaySection* feePay() const { return _feePay; }
    WithdrawSection* withdraw() const { return _withdraw; }
    const QList<KvNameSlot>& nameSlots() const { return _slots; }

private:
    struct SlotRow {
        QLabel* current = nullptr;
        QLineEdit* id = nullptr;
        QLineEdit* nickname = nullptr;
        QPushButton* save = nullptr;
        QPushButton* clear = nullptr;
    };

    void addMemberRecord(QVBoxLayout* column);
    QWidget* namesSection();
    QWidget* passwordSection();
    KvNameSlot slotOf(qint64 n) const;
    void redrawNames();
    void rememberNewPassword(const QString& password);

    std::optional<KvMemberInfo> _record;
    MyPageOps _ops;
    QList<KvNameSlot> _slots;

    std::array<SlotRow, 3> _slotRows{};
    bool _namesBusy = false;
    KvMessageLine* _namesMessage = nullptr;

    std::array<QLineEdit*, 3> _passwords{};  // current, new, again
    QPushButton* _passwordButton = nullptr;
    bool _passwordBusy = false;
    KvMessageLine* _passwordMessage = nullptr;

    FeePaySection* _feePay = nullptr;
    WithdrawSection* _withdraw = nullptr;
};
