/*
 * Asks a member to pick a usual rank in a dialog and declares it over a lobby line opened for that
 * purpose. The entry function creates a flow object that nobody else holds: it runs the dialog,
 * resolves the promise when the dialog ends and deletes itself once the line has closed. Handlers
 * change the choice, the note and the sending flag, then call refresh(), which alone carries that
 * state into the widgets.
 */
#include "ui/login/declare_rank_dialog_323.h"

#include "net/lobby/lobby_client.h"
#include "ui/login/login_action_dialog.h"
#include "ui/login/login_kit.h"
#include "util/json/json.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The top byte is the alpha value: FF makes the red opaque, and QColor::fromRgba() would read 00
// there as fully transparent.
constexpr quint32 kDeclareNoteRed = 0xFFD32F2F;


// The dialog and its lobby line: the line lives exactly as long as the dialog.
class DeclareRankFlow : public QObject {
public:
    DeclareRankFlow(const QList<KvRankChoice>& choices, const QString& lobbyUrl, const QString& token)
        : _choices(choices), _token(token), _lobby(new LobbyClient(lobbyUrl, this))
    {
    }

    Pending<bool> start(QWidget* context)
    {
        _lobby->openForMember();
        _dialog = new LoginActionDialog(QStringLiteral("ふだんの段級位をお選びください"), KvDialog::Outside::staysOpen);
        _dialog->setContent(buildContent());
        _back = _dialog->action(QStringLiteral("ログインの画面に戻る"), KvDialog::Button::text, [this] { _dialog->dismiss(); });
        // Only a declaration closes the dialog with true.
        _send = _dialog->action(QStringLiteral("登録する"), KvDialog::Button::filled, [this] { send(); });
        // Must follow both action() calls, because refresh() uses the two buttons without checking
        // them for null.
        refresh();
        _dialog->open(context).onDone(this, [this](const Outcome<std::optional<bool>>&) {
            // Closed (or never shown): the line goes, and the answer is what was declared.
            _lobby->close().onDone(this, [this](const Outcome<std::monostate>&) { deleteLater(); });
            // Answers from _declared and not from the dialog's outcome, and without waiting for
            // the line to close. _answer still exists here even if close() completes at once, as
            // deleteLater() acts only from the event loop.
            _answer.resolve(_declared);
        });
        return _answer.pending();
    }

private:
    QWidget* buildContent()
    {
        auto* content = new QWidget;
        content->setMinimumWidth(420);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        column->addWidget(login_kit::wrappedText(
            QStringLiteral("新しいコルヴァンへようこそ。はじめに、ふだんの段級位をお選びください（新しくご登録の方と同じ選び方です）。")));
        _list = new QComboBox;
        _list->setPlaceholderText(QStringLiteral("ふだんの段級位"));
        for (const KvRankChoice& choice : _choices)
            _list->addItem(choice.label);
        // No rank is preselected, so the member has to choose one. This stands before the connect
        // so that filling the list cannot run the handler, which would reach refresh() while the
        // buttons are still null.
        _list->setCurrentIndex(-1);
        _list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QObject::connect(_list, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (index < 0 || index >= _choices.size())
                return;
            // Picking a rank also clears the error of an earlier attempt.
            _chosen = declare_rank_323::kvRankChoiceOf(_choices, _choices[index].normal);
            _note.clear();
            refresh();
        });
        column->addWidget(_list);
        _netNote = login_kit::wrappedText(QString(), 13);
        column->addWidget(_netNote);
        column->addWidget(login_kit::wrappedText(
            QStringLiteral("※選べるのは一度だけです。あとで変えるときは、事務局へお申し出ください。"), 12));
        _noteLine = login_kit::wrappedText(QString());
        _noteLine->setFont(login_kit::pointFont(_noteLine->font(), 0, true));
        QPalette red = _noteLine->palette();
        red.setColor(QPalette::WindowText, QColor::fromRgba(kDeclareNoteRed));
        _noteLine->setPalette(red);
        column->addWidget(_noteLine);
        return content;
    }

    void refresh()
    {
        // The QPointer turns null when the dialog is destroyed, and the raw widget pointers used
        // below go with it; this check covers them all.
        if (!_dialog)
            return;
        _list->setEnabled(!_sending);
        _netNote->setText(_chosen ? declare_rank_323::kvRankNetNote(*_chosen) : QString());
        _netNote->setVisible(_chosen.has_value());
        _noteLine->setText(_note);
        _noteLine->setVisible(!_note.isEmpty());
        _back->setEnabled(!_sending);
        // Needs a choice and no request under way, which keeps a second click from sending the
        // declaration twice.
        _send->setEnabled(!_sending && _chosen.has_value());
    }

    void send()
    {
        if (!_chosen) {
            _note = QStringLiteral("ふだんの段級位をお選びください。");
            refresh();
            return;
        }
        // The controls are locked before the request goes out, so an answer that arrives at once
        // finds the flag already set and can clear it again.
        _sending = true;
        _note.clear();
        refresh();
        // Opens the line again when it has dropped meanwhile.
        _lobby->openForMember();
        _lobby->declareRank(_token, _chosen->normal).onDone(this, [this](const Outcome<std::optional<Json>>& sent) {
            // A failed call is reduced to an empty answer and so takes the same path as a refusal,
            // down to the error text.
            const std::optional<Json> answer = sent.ok() ? sent.value() : std::nullopt;
            if (declare_rank_323::kvDeclareRankDone(answer)) {
                // Set before finish(), whose completion handler reads it to resolve the promise.
                _declared = true;
                if (_dialog)
                    _dialog->finish(true);
                return;
            }
            // With the dialog gone there is nowhere to show the error, and the promise is left to
            // the handler in start().
            if (!_dialog || !_dialog->isOpen())
                return;
            // Unlocks the controls with the choice kept, so the member can send again or pick
            // another rank.
            _sending = false;
            _note = declare_rank_323::kvDeclareRankError(answer);
            refresh();
        });
    }

    QList<KvRankChoice> _choices;
    QString _token;
    LobbyClient* _lobby;
    QPointer<LoginActionDialog> _dialog;
    QComboBox* _list = nullptr;
    QLabel* _netNote = nullptr;
    QLabel* _noteLine = nullptr;
    QPushButton* _back = nullptr;
    QPushButton* _send = nullptr;
    std::optional<KvRankChoice> _chosen;
    QString _note;
    bool _sending = false;
    bool _declared = false;
    Promise<bool> _answer;
};

}  // namespace

namespace declare_rank_dialog_323 {

Pending<bool> askDeclareRankViaLobby(QWidget* context, const QList<KvRankChoice>& choices, const QString& lobbyUrl,
                                     const std::optional<QString>& token)
{
    const QString member = token.value_or(QString());
    // Without a token or any rank to offer, the answer is false at once, and neither dialog nor
    // line is opened.
    if (member.isEmpty() || choices.isEmpty())
        return Pending<bool>::resolved(false);
    return (new DeclareRankFlow(choices, lobbyUrl, member))->start(context);
}

}  // namespace declare_rank_dialog_323
