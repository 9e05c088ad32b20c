#pragma once

#include "engine/board_point.h"
#include "engine/review_275.h"
#include "net/community/report_client_314.h"
#include "net/study/kentou_client.h"
#include "net/study/kentou_session.h"
#include "net/study/kt_mark.h"
#include "net/study/operation_permission.h"
#include "ui/study/kt_sel.h"
#include "ui/study/review_screen_args.h"
#include "util/async/clock.h"
#include "util/async/pending.h"
#include "util/json/json.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

// What the state asks of the page that shows it.
struct ReviewScreenHooks {
    // The page is still shown; every asynchronous handler asks first.
    std::function<bool()> shown;
    // One screen update is done: the page redraws.
    std::function<void()> changed;
    // A passing notice (snack bar).
    std::function<void(const QString&)> snack;
    // The room refused the member: the page shows the text and closes itself.
    std::function<void(const QString&)> refused;
    // A simple dialog of a title and its entries: the entry chosen, or none when closed.
    std::function<Pending<std::optional<QString>>(const QString&, const QStringList&)> pick;
    // The countdown of the edit right moved on: only its indicator redraws.
    std::function<void()> ticked;
};

// The state of the study screen (検討画面, as the diagram page 作図画面), without widgets:
// who may operate the shared board, which line and position the member looks at, the
// keys derived from it, and how the study room's events change the shared study. The
// page owns it, starts it, and redraws on each change. Its fields are read by the parts
// of the screen; the page and the room's events write them.
class ReviewScreenState : public QObject {
    Q_OBJECT
public:
    using Layer = QMap<int, KtMark>;  // point index x + y × size → mark

    explicit ReviewScreenState(ReviewScreenArgs args, ReviewScreenHooks hooks = {}, QObject* parent = nullptr);
    ~ReviewScreenState() override;

    const ReviewScreenArgs& args() const { return _args; }

    // Start-up up to the first frame: close guard, phrase book, texts, moves, session,
    // the room's link (joined at once unless the member is an invitee) and the finish
    // watch. The page runs the invitation and the moves loading after its first frame.
    void initState();
    // Ends everything the state holds outside itself; nothing runs afterwards.
    void dispose();
    bool disposed() const { return _disposed; }

    // Roles.
    bool _held() const;
    bool _canOperate() const;
    bool _following() const;
    bool _menuOnly() const;
    QString _signal() const;
    bool _postgame() const;

    // The shown position.
    QList<Json> _seq();
    QList<Json> _trialBase(const QString& parent, std::optional<qint64> start);
    int _numberedTail() const;
    int _sakuzuBase() const;
    int _sakuzuExtra(qint64 n) const;
    bool _themeIsJissen() const;
    QString _posKey() const;
    QString _feedKey() const;

    // Actions.
    Json _viewOp() const;  // the view as mirrored to the room
    void _broadcastView();
    void _refresh();
    void _adoptHonpu(const QList<Json>& moves);
    QList<Pt> _setupPoints(int colour) const;
    QList<Pt> _boardPoints(const QList<int>& board, int colour) const;
    // The layer of a key, made empty on first use.
    Layer& _layerOf(const QString& key);

    // The edit right: taking, extending, confirming and giving it back, its countdown and
    // what follows an edit.
    void _acquire();
    void _touchPerm();
    void _confirm();
    void _release();
    void _onPermExpired();
    void _autoMenu();
    void _commitTrialIfAny();
    void _broadcastViewEnd();
    void _openConjMenu();
    // The controls of the right (the page paints the indicator "×" red and "○" blue): their enabling, the 権限 label and the indicator.
    bool _confirmEnabled() const;
    bool _permButtonEnabled() const;
    QString _permButtonLabel() const;
    QString _permIndicator() const;
    bool _conjEnabled() const;

    // The room.
    void _connectKentou();
    void _onSignal(const Json& signal);
    void _onEvent(const Json& event);
    void _onError(const QString& text);
    void _onDenied(const QString& text);
    void _applyOp(const Json& op);
    void _hydrateSymbols(const Json& symbols);
    void _hydrateLayer(const QString& key, const Json& map);
    std::optional<int> _ptIdx(const Json& value) const;
    void _onAiPro(const Json& jobs);

    // Loading and watching the running game.
    void _ensureMovesLoaded(int attempt);
    void _startFinishWatch();

    // --- fields ---
    Pending<std::monostate> _loaded;
    std::unique_ptr<KentouClient> _client;
    KentouSession _sess{19, {}, {}, {}};
    // Its look drops a lease that has run out.
    mutable OperationPermission _perm;
    int _stance = 1;
    int _txtMode = 0;

    // Room grants.
    bool _watchOnly = false;
    bool _canKaiwa = true;
    QString _kaiwaWhy;
    bool _canText = true;
    bool _textMenuOnly = false;
    bool _aiProOn = false;
    QString _joinNotice;
    QList<review_275::KtMember> _members;
    // The menu line posted by a member who may post only menu texts, until the room confirms
    // it: the key of its position and the line.
    std::optional<std::pair<QString, QString>> _menuPending;

    // The room's edit right.
    QString _sigState = QStringLiteral("free");
    std::optional<QString> _sigHolder;
    // Whole seconds of the right left, as the countdown shows them.
    qint64 _remaining = 0;
    // The one countdown of the right, every second.
    Timer _permTimer;
    // The phrase menu after an edit ran already (or is not wanted) for this right.
    bool _autoMenuDone = false;
    // How often the phrase menu was asked for after an edit.
    int _autoMenuRuns = 0;
    // The board tool; "p12" places stones.
    QString _tool = QStringLiteral("p12");
    // The move numbers of the last trial line posted, as they stood on the board.
    QList<int> _insNums;

    bool _postgameSeen = false;

    // The real game and the own view.
    QList<Json> _realMoves;
    bool _setupFromBoard = false;
    QString _theme = QStringLiteral("R");
    qint64 _cursor = 0;
    bool _trialActive = false;
    QString _trialParent = QStringLiteral("R");
    std::optional<qint64> _trialFrom;
    QList<Json> _trial;
    bool _commitPending = false;
    KtSel _sel;

    // Marks and the insertion trace.
    QSet<int> _markSel;
    QHash<QString, Layer> _layers;
    QList<int> _feedNums;
    QString _feedNumsKey;
    std::optional<QString> _insKind;
    QStringList _insLetters;

    // The followed view.
    bool _followOn = false;
    QString _followTheme = QStringLiteral("R");
    qint64 _followCursor = 0;
    bool _followTrialActive = false;
    QString _followTrialParent = QStringLiteral("R");
    std::optional<qint64> _followTrialFrom;
    QList<Json> _followTrial;
    QList<int> _followSelNums;

    // Panels, texts and talk.
    bool _whiteView = false;
    int _tab = 2;
    bool _toKaiwa = false;
    // The composer's text.
    QString _composer;
    QHash<QString, QStringList> _feedLines;
    QStringList _kaiwaLines;
    QList<std::optional<KvReportPick>> _kaiwaPicks;
    std::optional<int> _kaiwaPicked;
    // The message line.
    QString _notice;

    bool _deniedShown = false;
    bool _aiOn = false;
    int _aiProRunning = 0;
    std::optional<qint64> _aiProDoneId;
    bool _aiProSeen = false;

private:
    bool _gone() const;
    void _changed();
    void _ticked();
    void _onJoined(const Json& event);
    void _applySnapshot(const Json& snapshot);
    void _onVariationAdded(const Json& event, bool byMe);
    void _setFeed(const QString& key, const QString& text);
    void _appendKaiwa(const QString& by, const QString& text);
    void _clearInsTrace();
    void _undoMenuPending();
    void _restartCountdown(std::function<void()> tick);
    // What 確定 and 解除 share: post the trial line, end the view, give the right back.
    void _giveBack();
    void _onLocalTick();
    void _onRoomTick();

    ReviewScreenArgs _args;
    ReviewScreenHooks _hooks;
    bool _disposed = false;
    QMetaObject::Connection _signalSub;
    QMetaObject::Connection _eventSub;
    QMetaObject::Connection _errorSub;
    QMetaObject::Connection _deniedSub;
    Timer _movesTimer;
    Timer _finishTimer;
};

// The real game's move maps {"color", "x", "y"} as [colour, x, y] lists.
QList<Json> ktMovesOfMaps(const QList<Json>& maps);
