/*
 * Makes a member who entered with a temporary password choose a new one, through a change function
 * of the caller's or over a lobby line of its own. Two objects that delete themselves do the work:
 * TempPasswordAsk drives the dialog, and TempPasswordFlow opens the line, runs an ask whose change
 * goes through the relogin helper, then closes the line. Each press that passes the checks sends a
 * change, whose answer either finishes the dialog with the new password or puts an error in it for
 * another try.
 */
#include "ui/settings/temp_password_334.h"

#include "net/api/relogin_322.h"
#include "net/lobby/lobby_client.h"
#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/settings/my_page_parts.h"
#include "util/json/json.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shown when there is no answer, or a refusal without a usable error text.
const QString kTempNotNow = QStringLiteral("ただいま変更できません。少し時間をおいて、もう一度お試しください。");
constexpr quint32 tempErrorRed = 0xFFD32F2F;
constexpr int tempContentWidth = 400;

// The dialog: two hidden fields, the note, an error line, and "変更する" as its only way
// out. Neither a tap outside nor Escape closes it.
class TempPasswordDialog : public KvDialogOf<QString> {
public:
    // `press` gets the dialog itself, so its owner can read the fields and set the error. Pressing
    // the button does not close the dialog; that takes a call of finish().
    explicit TempPasswordDialog(std::function<void(TempPasswordDialog*)> press)
        : KvDialogOf<QString>(QStringLiteral("パスワードのご変更のお願い"), Outside::staysOpen),
          _next(my_page_parts::hiddenField(QStringLiteral("next"))),
          _again(my_page_parts::hiddenField(QStringLiteral("again"))), _error(new QLabel)
    {
        setText(QStringLiteral("事務局からお受け取りになった「仮のパスワード」でお入りになりました。\nおそれ入りますが、この場で新しいパスワードをお決めください。"));
        auto* content = new QWidget;
        content->setFixedWidth(tempContentWidth);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto* rows = new QGridLayout;
        rows->addWidget(my_page_parts::text(QStringLiteral("新しいパスワード")), 0, 0);
        rows->addWidget(_next, 0, 1);
        rows->addWidget(my_page_parts::text(QStringLiteral("もう一度")), 1, 0);
        rows->addWidget(_again, 1, 1);
        column->addLayout(rows);
        column->addWidget(my_page_parts::note(QStringLiteral("※半角4〜20文字（空白は使えません）")));
        _error->setObjectName(QStringLiteral("error"));
        // The line may carry the service's text, which is to appear as written and not be read as
        // rich text.
        _error->setTextFormat(Qt::PlainText);
        _error->setWordWrap(true);
        QFont bold = _error->font();
        bold.setBold(true);
        _error->setFont(bold);
        QPalette red = _error->palette();
        red.setColor(QPalette::WindowText, QColor::fromRgba(tempErrorRed));
        _error->setPalette(red);
        _error->hide();
        column->addWidget(_error);
        setContent(content);
        setInitialFocus(_next);
        _change = addActionButton(QStringLiteral("変更する"), Button::filled, [this, press] { press(this); });
    }

    QString next() const { return _next->text(); }
    QString again() const { return _again->text(); }

    // Only the button is held back; the fields stay editable while a change is on its way.
    void setBusy(bool busy) { _change->setEnabled(!busy); }
    void setError(const QString& error)
    {
        _error->setText(error);
        _error->setVisible(!error.isEmpty());
    }

private:
    QLineEdit* _next;
    QLineEdit* _again;
    QLabel* _error;
    QPushButton* _change = nullptr;
};

// One dialog: its presses go to the change until the service takes one.
class TempPasswordAsk : public QObject {
public:
    TempPasswordAsk(QWidget* context, temp_password_334::ChangeTo change)
        : _context(context), _change(std::move(change))
    {
    }

    // A dialog that ends in failure answers none instead of rejecting. deleteLater waits for the
    // event loop, so the object still exists when start() returns the pending answer.
    Pending<std::optional<QString>> start()
    {
        auto* dialog = new TempPasswordDialog([this](TempPasswordDialog* d) { press(d); });
        dialog->open(_context).onDone(this, [this](const Outcome<std::optional<QString>>& closed) {
            _answer.resolve(closed.ok() ? closed.value() : std::nullopt);
            deleteLater();
        });
        return _answer.pending();
    }

private:
    void press(TempPasswordDialog* dialog)
    {
        // Taken once: this text is compared, sent and finally answered, whatever the fields hold
        // by then.
        const QString next = dialog->next();
        if (next.isEmpty()) {
            dialog->setError(QStringLiteral("新しいパスワードをお入れください。"));
            return;
        }
        if (next != dialog->again()) {
            dialog->setError(QStringLiteral("「新しいパスワード」と「もう一度」の字が違います。"));
            return;
        }
        // Off before the call goes out, so that a second press cannot send another change while
        // this one is pending.
        dialog->setBusy(true);
        dialog->setError(QString());
        // The dialog may be gone by the time the answer comes.
        QPointer<TempPasswordDialog> shown(dialog);
        _change(next).onDone(this, [shown, next](const Outcome<std::optional<Json>>& changed) {
            const std::optional<Json> answer = changed.ok() ? changed.value() : std::nullopt;
            if (!shown)
                return;
            if (my_page_answers::answerOk(answer)) {
                if (shown->isOpen())
                    shown->finish(next);
                return;
            }
            shown->setBusy(false);
            const std::optional<QString> error = answer ? kvjson::textOrNone(*answer, "error") : std::nullopt;
            // An empty error counts as none: a refusal with "error": "" shows kTempNotNow, and so
            // does a failed call or a missing answer.
            shown->setError(error && !error->isEmpty() ? *error : kTempNotNow);
        });
    }

    QPointer<QWidget> _context;
    temp_password_334::ChangeTo _change;
    Promise<std::optional<QString>> _answer;
};

// One call over a lobby line: the line from the call until the dialog has closed.
class TempPasswordFlow : public QObject {
public:
    TempPasswordFlow(QWidget* context, const QString& current, const std::optional<QString>& token,
                     const QString& address)
        : _context(context), _current(current), _token(token), _line(new LobbyClient(address, this))
    {
    }

    Pending<std::optional<QString>> start()
    {
        // Only a failure already known here rejects the call, before a dialog is shown. An opening
        // still under way is not waited for, so the member can type meanwhile.
        const Pending<std::monostate> opened = _line->openForMember();
        if (const Outcome<std::monostate>* o = opened.outcome(); o && !o->ok()) {
            end(o->failure());
            return _answer.pending();
        }
        QPointer<LobbyClient> line(_line);
        const QString current = _current;
        const std::optional<QString> token = _token;
        temp_password_334::askChangeTempPassword(_context, [this, line, current, token](const QString& next) {
            // A line whose socket dropped is opened again.
            if (line)
                line->openForMember();
            // The change is sent with the token `t` that the relogin helper hands in, not with the
            // captured one, which only goes to the helper. If the line is gone by then, the answer
            // is none.
            return relogin_322::kvWithRelogin(this, token, [line, current, next](const std::optional<QString>& t) {
                return line ? line->changePassword(t, current, next) : Pending<std::optional<Json>>::resolved(std::nullopt);
            });
        }).onDone(this, [this](const Outcome<std::optional<QString>>& changed) {
            // _result stays none unless a password was taken, so the end() below answers none for
            // an ask that failed.
            if (changed.ok() && changed.value()) {
                _result = changed.value();
                if (_context)
                    kvShowSnack(_context, QStringLiteral("パスワードを変更しました。ありがとうございました。"), 4000);
            }
            end(std::nullopt);
        });
        return _answer.pending();
    }

private:
    void end(const std::optional<Failure>& failure)
    {
        // The line is a child of this object, so the object may go only once the close is done.
        // The answer is settled below without waiting for that.
        _line->close().onDone(this, [this](const Outcome<std::monostate>&) { deleteLater(); });
        if (failure)
            _answer.reject(*failure);
        else
            _answer.resolve(_result);
    }

    QPointer<QWidget> _context;
    QString _current;
    std::optional<QString> _token;
    LobbyClient* _line;
    std::optional<QString> _result;
    Promise<std::optional<QString>> _answer;
};

}  // namespace

namespace temp_password_334 {

Pending<std::optional<QString>> askChangeTempPassword(QWidget* context, ChangeTo change)
{
    return (new TempPasswordAsk(context, std::move(change)))->start();
}

Pending<std::optional<QString>> askChangeTempPasswordViaLobby(QWidget* context, const QString& currentPassword,
                                                              const std::optional<QString>& token,
                                                              const QString& lobbyAddress)
{
    // A missing token counts as an empty one; no flow and no line is made for it.
    if (token.value_or(QString()).isEmpty())
        return Pending<std::optional<QString>>::resolved(std::nullopt);
    return (new TempPasswordFlow(context, currentPassword, token, lobbyAddress))->start();
}

}  // namespace temp_password_334
