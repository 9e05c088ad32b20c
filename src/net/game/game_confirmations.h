#pragma once

#include "util/async/pending.h"
#include "util/game/confirm_actions.h"
#include "util/game/confirm_nest_322.h"
#include "util/json/json_fwd.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class GameRoomState;
class GameSession;
struct GameState;

// The confirmations of one game room: every irreversible action of a player (resign,
// pass, arbitration, the no-result offer, ten more minutes of a lesson) and the answer to
// the opponent's no-result offer go through a countdown dialog that answers no when it
// runs out. While one is open on the member's turn the server holds the member's clock
// (capped at the countdown plus half a second) and the progress cell stays frozen; the
// action goes out with the think time of the moment the dialog opened. Confirmations
// nest; the opponent's offer is asked only once the last one closed, and an answer is
// never sent while the line is down (it is asked again on the next state).
//
// It keeps the confirmation fields of the room's state (whether one is open, when it
// opened, the frozen progress text, the recheck of an offer) and sets its status line;
// the room lends what else it knows through the hooks. The dialog is a routine the
// screen gives (the countdown dialog).
class GameConfirmations : public QObject {
    Q_OBJECT
public:
    using Dialog = std::function<Pending<ConfirmResult>(const confirm_actions::ConfirmAsk& ask)>;

    struct Hooks {
        std::function<bool()> shown;            // the room is still shown
        std::function<QString()> progressText;  // the progress cell now
        std::function<void()> changed;          // redraw
        std::function<void()> holdSent;         // a clock hold went out; the room releases it
        std::function<void()> closed;           // the last confirmation closed (held work runs)
        // Ten more minutes of a lesson game: the service's answer, or nothing.
        std::function<Pending<std::optional<Json>>()> lessonExtend;
    };

    GameConfirmations(GameSession& session, GameRoomState& room, Dialog dialog, Hooks hooks,
                      QObject* parent = nullptr);

    int depth() const { return _confirmNest.depth(); }
    // The think time at the opening on the member's turn (kept after it closes, for the
    // action that follows).
    qint64 confirmThinkMs() const { return _confirmThinkMs; }
    bool extending() const { return _extending; }

    // The incoming no-result offer.
    std::optional<int> lastNoResultOffer() const { return _lastNoResultOffer; }
    bool noResultAsking() const { return _noResultAsking; }
    bool noResultAskPending() const { return _noResultAskPending; }
    // The room opened on a state: remember its offer without asking.
    void adoptOffer(std::optional<int> offer) { _lastNoResultOffer = offer; }

    // One confirmation of `ask`; its answer (a failure of the dialog passes on).
    Pending<ConfirmResult> withConfirmHold(const confirm_actions::ConfirmAsk& ask);

    void doResign();
    void doPass();
    void doArbitration();
    void doNoResultOffer();
    void doLessonExtend();

    // Each state, before anything else: answers the notice for the status line (empty
    // when none).
    QString handleNoResult(const GameState& state);
    // An error text arrived: an offer that waits is tried again after it.
    void retryAfterEvent();

private:
    void _confirmed(confirm_actions::ConfirmAction action, std::function<void(const ConfirmResult&)> onYes);
    void _sendConfirmHoldOn(int seconds);
    void _markConfirmSent();
    void _tryAskNoResultLater322();
    void _askNoResult();
    void _afterConfirmClosed322();
    void _later(void (GameConfirmations::*step)());
    bool _shown() const { return _hooks.shown && _hooks.shown(); }

    void _setStatus(const QString& text);
    void _changed();

    GameSession& _session;
    GameRoomState& _room;
    Dialog _dialog;
    Hooks _hooks;

    ConfirmNest322 _confirmNest;
    qint64 _confirmThinkMs = 0;

    std::optional<int> _lastNoResultOffer;
    bool _noResultAsking = false;
    bool _noResultAskPending = false;

    bool _extending = false;
};
