/*
 * Ties a study state to its page: the constructor hands the state a set of hooks for dialogs,
 * navigation and redraws, so the state never touches widgets through them directly. Entering
 * starts the state, the first paint releases the deferred work, and each change reported through a
 * hook leads to a render on a zero-delay timer. Refusals and declined invitations end in the same
 * closing step. Callbacks that arrive later check that the page is still shown before they act.
 */
#include "ui/study/review_screen.h"

#include "messages/kt_msg.h"
#include "net/study/review_launch.h"
#include "ui/ai/ai_board_screen.h"
#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/replay/replay_screen.h"
#include "ui/study/review_pred_menu.h"
#include "ui/study/review_refs_dialog.h"
#include "ui/study/review_sgf_dialog.h"
#include "ui/study/review_screen_state.h"
#include "util/store/env_settings_global.h"
#include "util/store/game_env_settings.h"

#include <QGuiApplication>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ReviewScreen::ReviewScreen(ReviewScreenArgs args, QWidget* parent)
    : KvPageOf<review_screen::KtSakuzuResult>(parent), _progress(new QProgressBar(this))
{
    // The arguments are moved into the state at the end of the hooks, so whatever the constructor
    // needs from them is read up here.
    const bool diagram = args.diagramPage;
    setWindowTitle(diagram ? KtMsg::sakuzuTitle(args.roomLabel) : KtMsg::kentouTitle(args.roomLabel));
    ReviewScreenHooks hooks;
    hooks.shown = [this] { return isShown(); };
    hooks.changed = [this] { _renderSoon(); };
    hooks.snack = [this](const QString& text) { kvShowSnack(this, text); };
    hooks.refused = [this](const QString& text) { _showRefusal(text); };
    hooks.ticked = [this] { _renderCountdown(); };
    hooks.ctrlDown = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); };
    // Each entry is both the button's text and its answer; a click outside closes the dialog, so
    // the caller has to expect an empty answer.
    hooks.pick = [this](const QString& title, const QStringList& entries) {
        auto* dialog = new KvDialogOf<QString>(title, KvDialog::Outside::closes);
        for (const QString& entry : entries)
            dialog->addButton(entry, entry, KvDialog::Button::text);
        return dialog->open(this);
    };
    hooks.stanceMenu = [this](const QString& title, const QList<QStringList>& levels) {
        return ktOpenStanceMenu(this, title, levels);
    };
    hooks.predMenu = [this](const QList<Json>& entries) { return (new ReviewPredMenu(entries))->open(this); };
    // Without a navigator the answer is an empty result at once, which the caller treats like a
    // page left without posting.
    hooks.openSakuzu = [this](ReviewScreenArgs page) {
        if (!navigator())
            return Pending<std::optional<review_screen::KtSakuzuResult>>::resolved(std::nullopt);
        return navigator()->push(new ReviewScreen(std::move(page)));
    };
    // Run on the diagram page itself; the result travels through the navigator to the Pending that
    // the opener got from push.
    hooks.closeSakuzu = [this](const review_screen::KtSakuzuResult& result) { popWith(result); };
    hooks.openAi = [this](AiBoardArgs board) {
        if (navigator())
            navigator()->push(new AiBoardScreen(std::move(board)));
    };
    hooks.openReplay = [this](ReplayScreenArgs replay) {
        if (navigator())
            navigator()->push(new ReplayScreen(std::move(replay)));
    };
    hooks.sgfDialog = [this](const QString& name, const QString& text) { ktShowKentouSgf(this, name, text); };
    hooks.refsDialog = [this](int count) { return ktAskSendRefs(this, count); };
    _state = std::make_unique<ReviewScreenState>(std::move(args), std::move(hooks));

    // A range of 0 to 0 makes Qt show a busy indicator with no percentage.
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_progress, 0, Qt::AlignCenter);
    // _frame is null until this call, so it must run before the layout takes the frame in.
    _buildFrame();
    layout->addWidget(_frame, 1);
}

ReviewScreen::~ReviewScreen()
{
    // onClose disposes as well, so a page that was closed and is then destroyed calls dispose
    // twice; dispose has to bear that.
    _state->dispose();
}

bool ReviewScreen::loading() const
{
    // Qt counts a widget as visible only when its parents are too, so this is also false while the
    // page itself is hidden.
    return _progress->isVisible();
}

void ReviewScreen::onStart()
{
    _state->initState();
    _state->_loaded.then(this, [this](const std::monostate&) {
        if (isShown())
            _render();
    });
    // Draws the first view right away: the progress indicator while loading is pending, or the
    // frame if it is already done.
    _render();
}

void ReviewScreen::onClose()
{
    // Both timers call back into the page, so they are stopped before the state ends; otherwise a
    // late render would read a disposed state.
    _inviteTimer.cancel();
    _renderTimer.cancel();
    _state->dispose();
}

void ReviewScreen::paintEvent(QPaintEvent* event)
{
    KvPage::paintEvent(event);
    // Paints that come before the page counts as shown do not use up the flag, so the deferred
    // work waits for the first real one and then runs once per page object.
    if (_painted || !isShown())
        return;
    _painted = true;
    _afterFirstFrame();
}

void ReviewScreen::_afterFirstFrame()
{
    // Zero-delay timers keep the order in which the work was registered.
    if (_state->args().mailRefs)
        keep(Clock::current().singleShot(0, this, [this] { _state->_loadMailRefs(); }));
    if (_state->args().asInvitee)
        keep(Clock::current().singleShot(0, this, [this] { _askInvite(); }));
    // Does not wait for the invitation's answer: opening the dialog returns at once, so the moves
    // load while the question is still up.
    keep(Clock::current().singleShot(0, this, [this] { _state->_ensureMovesLoaded(0); }));
}

void ReviewScreen::_renderSoon()
{
    // A timer already running covers later changes too: three changes in one handler give one
    // render, which reads the state as it is then.
    if (!_renderTimer.isActive())
        _renderTimer = Clock::current().singleShot(0, this, [this] { _render(); });
}

void ReviewScreen::_render()
{
    // A direct call, as from onStart, already shows the latest state, so a render still queued is
    // dropped.
    _renderTimer.cancel();
    const bool waiting = !_state->_loaded.isDone();
    _progress->setVisible(waiting);
    _frame->setVisible(!waiting);
    // The right-hand column is filled only once loading is done; until then its frame is hidden.
    if (!waiting)
        _renderRight();
    update();
}

void ReviewScreen::_askInvite()
{
    if (!isShown())
        return;
    const ReviewLaunch launch = _state->args().launch;
    auto* dialog = new KvDialogOf<bool>(QString(), KvDialog::Outside::staysOpen);
    dialog->setText(review_launch::inviteQuestion(launch));
    dialog->addButton(review_launch::inviteDecline(launch), false, KvDialog::Button::text);
    dialog->addButton(review_launch::inviteAccept(launch), true, KvDialog::Button::filled);

    const GameEnvSettings& env = gEnvSettings();
    // An observer's invitation can answer itself after the set number of seconds; 0 or less, or a
    // disabled guide, leaves the question open. With 30 seconds and the deny setting on, the
    // dialog finishes with false after 30000 ms and the page closes.
    if (_state->args().inviteeObserver && !env.guideDisabled && env.guideAutoEndSec > 0) {
        const bool answer = !env.guideAutoEndDeny;
        // Seconds are widened to 64 bits before the multiplication, which would overflow a 32-bit
        // int from 2147484 seconds on. The QPointer turns null if the dialog is deleted before the
        // timer fires.
        _inviteTimer = Clock::current().singleShot(qint64(env.guideAutoEndSec) * 1000, this,
                                                   [dialog = QPointer<KvDialogOf<bool>>(dialog), answer] {
                                                       if (dialog && dialog->isOpen())
                                                           dialog->finish(answer);
                                                   });
    }
    dialog->open(this).then(this, [this](const std::optional<bool>& yes) {
        // Stopped first, whichever way the answer came, so that the timer cannot outlive the
        // question.
        _inviteTimer.cancel();
        if (!isShown())
            return;
        // A dialog that ends without an answer counts as a refusal: only an explicit yes connects
        // to the room.
        if (yes.value_or(false))
            _state->_connectKentou();
        else
            _closeSelf();
    });
}

void ReviewScreen::_showRefusal(const QString& text)
{
    auto* dialog = new KvDialogOf<bool>(QString(), KvDialog::Outside::staysOpen);
    dialog->setText(text);
    dialog->addButton(u"了解"_s, true, KvDialog::Button::filled);
    // The answer's value is ignored; however the dialog ends, the page closes if it is still
    // shown.
    dialog->open(this).then(this, [this](const std::optional<bool>&) {
        if (isShown())
            _closeSelf();
    });
}

void ReviewScreen::_closeSelf()
{
    // A page with another one on top of it stays, since popping would take away the upper page
    // instead.
    if (isCurrent())
        navigator()->maybePop();
}
