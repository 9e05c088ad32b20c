/*
 * Runs the password reminder as one self-contained object per opening. It first asks the lobby
 * whether reminders are being accepted, and only a clear yes brings up the form; the typed name
 * and mail address then go out as a second lobby question. The answer handlers do not touch the
 * widgets themselves: they change the state fields and call refresh(), which works out the whole
 * look of the dialog from them. Closing the dialog completes the caller's Pending and deletes the
 * object.
 */
#include "ui/login/forgot_password_dialog.h"

#include "net/api/server_addresses.h"
#include "net/lobby/lobby_member_line.h"
#include "ui/login/login_action_dialog.h"
#include "ui/login/login_kit.h"
#include "util/json/json.h"
#include "util/text/net_error_text_322.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Both colours are in the 0xAARRGGBB order that QColor::fromRgba reads; without the leading FF the
// note would be fully transparent.
constexpr quint32 kForgotDoneGreen = 0xFF2E7D32;
constexpr quint32 kForgotNoteRed = 0xFFD32F2F;


// One opening of the dialog, made afresh each time, with the state it shows.
class ForgotFlow : public QObject {
public:
    ForgotFlow(const QString& lobbyUrl, const QString& loginName) : _lobbyUrl(lobbyUrl), _loginName(loginName) {}

    Pending<std::monostate> start(QWidget* context)
    {
        // The reminder has no title: its first line says what it is for.
        _dialog = new LoginActionDialog(QString(), KvDialog::Outside::closes);
        _dialog->setContent(buildContent());
        _close = _dialog->action(QStringLiteral("閉じる"), KvDialog::Button::text, [this] { _dialog->dismiss(); });
        _send = _dialog->action(QStringLiteral("送る"), KvDialog::Button::filled, [this] { send(); });
        // refresh() dereferences the labels, the fields and both buttons, so it can run only after
        // the content and the two actions exist.
        refresh();
        // Each way of closing ends here. The deletion is deferred, so this handler can still
        // finish on a live object.
        _dialog->open(context).onDone(this, [this](const Outcome<std::optional<bool>>&) {
            _closed.resolve({});
            deleteLater();
        });
        // Until the answer comes, _receptionOpen is empty: the form is hidden, the state line is
        // blank and sending is off.
        if (_dialog && _dialog->isOpen())
            askState();
        return _closed.pending();
    }

private:
    QWidget* buildContent()
    {
        auto* content = new QWidget;
        content->setMinimumWidth(440);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        // The state line and the form share the column, and refresh() shows exactly one of them at
        // a time.
        _stateLine = login_kit::wrappedText(QString());
        column->addWidget(_stateLine);

        _form = new QWidget;
        auto* formColumn = new QVBoxLayout(_form);
        formColumn->setContentsMargins(0, 0, 0, 0);
        formColumn->setSpacing(10);
        formColumn->addWidget(login_kit::wrappedText(QStringLiteral(
            "ご登録の入室名とメールアドレスをお入れのうえ、［送る］を押してください。\n"
            "2つが合えば、そのメールアドレスへ仮のパスワードをお送りします。\n"
            "仮のパスワードでお入りになると、新しいパスワードをお決め直しいただく窓が開きます。")));
        auto* fields = new QFormLayout;
        _nameField = new QLineEdit(_loginName);
        _mailField = new QLineEdit;
        _mailField->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        fields->addRow(QStringLiteral("入室名"), _nameField);
        fields->addRow(QStringLiteral("ご登録のメールアドレス"), _mailField);
        formColumn->addLayout(fields);
        _noteLine = login_kit::wrappedText(QString());
        formColumn->addWidget(_noteLine);
        formColumn->addWidget(login_kit::wrappedText(QStringLiteral("メールアドレスをご登録でない方は、お問い合わせ（")
                                             + server_addresses::supportMail()
                                             + QStringLiteral("）へご連絡ください。"),
                                         12));
        column->addWidget(_form);
        return content;
    }

    // An unanswered question counts as not open, so the form waits for a definite yes.
    bool open() const { return _receptionOpen.value_or(false); }

    void refresh()
    {
        if (!_dialog)
            return;
        QString state;
        // The failure has to be tested first. When the lobby gave no answer, askState() leaves
        // _receptionOpen false and _stateFailed true, and the second test alone would report a
        // reception still in preparation.
        if (!open() && _stateFailed)
            state = net_error_text_322::kvUnreachableText();
        else if (!open() && _receptionOpen)
            state = QStringLiteral("パスワードをお忘れの方の受付は、ただいま準備中です。");
        _stateLine->setText(state);
        _stateLine->setVisible(!open());
        _form->setVisible(open());
        // The fields are locked during sending and after success. After a refusal both flags are
        // false again, so the member can correct the entry and send once more.
        _nameField->setEnabled(!_sending && !_done);
        _mailField->setEnabled(!_sending && !_done);
        QPalette p = _noteLine->palette();
        p.setColor(QPalette::WindowText, QColor::fromRgba(_done ? kForgotDoneGreen : kForgotNoteRed));
        _noteLine->setPalette(p);
        _noteLine->setText(_note);
        _noteLine->setVisible(!_note.isEmpty());
        _close->setEnabled(!_sending);
        _send->setEnabled(open() && !_sending && !_done);
    }

    void askState()
    {
        lobby_member_line::askOnce<bool>(this, _lobbyUrl, [](LobbyClient& lobby) { return lobby.forgotState(); })
            .onDone(this, [this](const Outcome<std::optional<bool>>& answer) {
                if (!_dialog || !_dialog->isOpen())
                    return;
                // A failed line and an answer without a value are treated alike: both become an
                // empty state and so count as a failure.
                const std::optional<bool> state = answer.ok() ? answer.value() : std::nullopt;
                _receptionOpen = state.value_or(false);
                _stateFailed = !state;
                refresh();
            });
    }

    void send()
    {
        // Trimming makes a field of blanks count as empty, and " abc " is sent as "abc".
        const QString name = _nameField->text().trimmed();
        const QString mail = _mailField->text().trimmed();
        if (name.isEmpty() || mail.isEmpty()) {
            _note = QStringLiteral("入室名と、ご登録のメールアドレスをお入れください。");
            refresh();
            return;
        }
        // Set before the question goes out, so that refresh() disables the button and a second
        // click cannot send the reminder twice.
        _sending = true;
        _note.clear();
        refresh();
        lobby_member_line::askOnce<Json>(this, _lobbyUrl,
                                         [name, mail](LobbyClient& lobby) { return lobby.forgotPassword(name, mail); })
            .onDone(this, [this](const Outcome<std::optional<Json>>& sent) {
                // The dialog may have been closed during the wait; a late answer is then dropped.
                if (!_dialog || !_dialog->isOpen())
                    return;
                _sending = false;
                const std::optional<Json> answer = sent.ok() ? sent.value() : std::nullopt;
                if (!answer) {
                    _note = net_error_text_322::kvUnreachableText();
                } else if (const Json* ok = kvjson::member(*answer, "ok"); ok && ok->is_boolean() && ok->get<bool>()) {
                    _note = kvjson::textOrNone(*answer, "text").value_or(QString());
                    _done = true;
                } else {
                    _note = kvjson::textOrNone(*answer, "error").value_or(net_error_text_322::kvUnreachableText());
                }
                refresh();
            });
    }

    QString _lobbyUrl;
    QString _loginName;
    QPointer<LoginActionDialog> _dialog;
    QLabel* _stateLine = nullptr;
    QWidget* _form = nullptr;
    QLineEdit* _nameField = nullptr;
    QLineEdit* _mailField = nullptr;
    QLabel* _noteLine = nullptr;
    QPushButton* _close = nullptr;
    QPushButton* _send = nullptr;
    QString _note;
    bool _sending = false;
    bool _done = false;
    // Empty until askState() has its answer; false stands for both a refusal and a failure, which
    // _stateFailed tells apart.
    std::optional<bool> _receptionOpen;
    bool _stateFailed = false;
    Promise<std::monostate> _closed;
};

}  // namespace

namespace forgot_password_dialog {

Pending<std::monostate> forgotPassword(QWidget* context, const QString& lobbyUrl, const QString& loginName)
{
    // The flow has no parent and no other owner; the close handler in start() deletes it.
    return (new ForgotFlow(lobbyUrl, loginName))->start(context);
}

}  // namespace forgot_password_dialog
