/*
 * Builds a plain page around the job flow and keeps its message and status lines in step with it.
 * Entering the page starts the flow and leaving it closes it. In between, the flow calls back
 * through two hooks: one repaints both lines from the state, the other asks for a confirmation and
 * hands back the pending answer. The rows about the game are written once from the page's own copy
 * of the arguments and do not follow the flow.
 */
#include "ui/ai/ai_board_stand_in.h"

#include "ui/frame/kv_app_bar.h"
#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_message_line.h"
#include "util/ai/ai_logic_320.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

AiBoardStandIn::AiBoardStandIn(AiBoardArgs args, QWidget* parent) : KvPage(parent), _args(args)
{
    // The arguments were copied into _args before this move. The hooks use _message and _status,
    // which are created further down, so the state must not call them before the constructor is
    // through.
    _state = new AiBoardScreenState(std::move(args),
                                    AiBoardHooks{[this] { _repaint(); },
                                                 [this](const QString& text) { return _ask(text); }},
                                    this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new KvAppBar(u"AI検討"_s, this);
    bar->addBackArrow();
    column->addWidget(bar);
    _message = new KvMessageLine(this);
    _message->setContentsMargins(16, 8, 16, 0);
    column->addWidget(_message);
    _status = new QLabel(this);
    _status->setTextFormat(Qt::PlainText);
    _status->setContentsMargins(16, 8, 16, 0);
    column->addWidget(_status);
    auto* rows = new QLabel(rowsOf(_args).join(u'\n'), this);
    // Title and ids are data, so they are shown as they stand and never read as rich text.
    rows->setTextFormat(Qt::PlainText);
    rows->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    rows->setContentsMargins(16, 16, 16, 16);
    column->addWidget(rows, 1);
    _repaint();
}

QStringList AiBoardStandIn::rowsOf(const AiBoardArgs& args)
{
    // A negative start move means the final position.
    const QString start = args.startMove < 0 ? u"最終"_s : QString::number(args.startMove);
    QStringList rows{u"API：%1"_s.arg(args.apiBase),
                     u"対局：%1（%2）"_s.arg(args.game.gameId, args.game.kind),
                     u"碁盤：%1路　%2手"_s.arg(args.game.size).arg(args.game.moves.size()),
                     u"題名：%1"_s.arg(args.title),
                     u"碁盤方向：%1"_s.arg(args.whiteView ? u"白方"_s : u"黒方"_s),
                     u"開始局面：%1"_s.arg(start)};
    if (args.joint)
        rows << u"合同：検討室"_s;
    return rows;
}

QString AiBoardStandIn::statusLine() const
{
    return _status->text();
}

QString AiBoardStandIn::messageText() const
{
    return _message->text();
}

void AiBoardStandIn::onStart()
{
    _state->start();
}

void AiBoardStandIn::onClose()
{
    _state->close();
}

Pending<bool> AiBoardStandIn::_ask(const QString& text)
{
    // A tap outside answers no, as やめる does.
    auto* dialog = new KvDialogOf<bool>(u"AI検討"_s, KvDialog::Outside::closes);
    dialog->setText(text);
    dialog->addButton(u"やめる"_s, false);
    dialog->addButton(u"始める"_s, true, KvDialog::Button::filled);
    // A dialog closed without a button gives no value, which counts as false: only 始める lets an
    // order go on.
    return dialog->open(this).map(this, [](const std::optional<bool>& answer) { return answer.value_or(false); });
}

void AiBoardStandIn::_repaint()
{
    const QString message = _state->message();
    if (message.isEmpty())
        _message->clearMessage();
    else
        _message->showNotice(message);
    const std::optional<KvAiJobBrief>& job = _state->watchedJob();
    // Without a watched job the text is emptied as well as hidden, because statusLine reads the
    // label's text whether it is visible or not.
    _status->setText(job ? ai_logic_320::kvAiStatusText(*job) : QString());
    _status->setVisible(job.has_value());
}
