#pragma once

#include "engine/board_point.h"
#include "engine/review_275.h"
#include "net/community/report_client_314.h"
#include "net/study/kentou_client.h"
#include "net/study/kentou_session.h"
#include "net/study/kt_mark.h"
#include "net/study/operation_permission.h"
#include "net/study/review_sakuzu.h"
#include "ui/ai/ai_board_args.h"
#include "ui/replay/replay_screen_args.h"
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

// A phrase taken from the predicate menu and the folders it lay in.
struct KtPredChoice {
    QStringList path;
    QString phrase;
};

// The feed line picked for a report: its feed, its place there and its text.
struct KtFeedPick {
    QString key;
    int index = 0;
    QString line;
    friend bool operator==(const KtFeedPick&, const KtFeedPick&) = default;
};

// What a report is about: the line's author and text, and the place it was written
// ("kentou" the room's chat, "kentou_text" a position's feed).
struct KtReportAsk {
    KvReportPick pick;
    QString place;
};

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
    // The Control key of the keyboard is down now.
    std::function<bool()> ctrlDown;
    // The agree or disagree menu titled by its kind, over the option lists of its levels:
    // the last level's phrase, or none when its first level is dismissed.
    std::function<Pending<std::optional<QString>>(const QString&, const QList<QStringList>&)> stanceMenu;
    // The predicate menu over the phrase entries: the folder path and the phrase at
    // closing, or none when closed without one.
    std::function<Pending<std::optional<KtPredChoice>>(const QList<Json>&)> predMenu;
    // Pushes the diagram page with these inputs: its drawing when it closes with 投稿.
    std::function<Pending<std::optional<review_screen::KtSakuzuResult>>(ReviewScreenArgs)> openSakuzu;
    // The diagram page closes with its drawing.
    std::function<void(const review_screen::KtSakuzuResult&)> closeSakuzu;
    // Pushes the AI board.
    std::function<void(AiBoardArgs)> openAi;
    // Pushes the replay screen over the study.
    std::function<void(ReplayScreenArgs)> openReplay;
    // The export dialog of the study record: its file name (without ".sgf") and text.
    std::function<void(const QString&, const QString&)> sgfDialog;
    // The question before sending `count` reference diagrams: the covering text on yes,
    // none on no.
    std::function<Pending<std::optional<QString>>(int count)> refsDialog;
};

// What the board of the study screen shows, already turned for white's side: the
// position, the move numbers (red ones hot), the marks with the selected ones, the last
// move (-1 for none) and the dragged rectangle [x1, y1, x2, y2] (empty for none).
struct KtBoardScene {
    QList<int> board;
    QMap<int, int> numbers;
    QSet<int> hot;
    QMap<int, KtMark> marks;
    QSet<int> markSel;
    int lastIndex = -1;
    QList<int> rect;
};

// One button of the operations box as the state wants it.
struct KtOpsButton {
    QString label;
    bool shown = true;
    bool enabled = true;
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

    // What a text posted after the room's link ended meets; it stays in the composer.
    static inline const QString kRoomGoneText =
        QStringLiteral("検討室との接続が切れているため、投稿できません。入力した文は入力欄に残してあります。");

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
    // The room's socket ended: the member reads why, and nothing more is posted.
    void _onLineEnded(const QString& text);
    // The room's link has ended (or never opened): what is posted would reach nobody.
    bool _roomGone() const;
    void _applyOp(const Json& op);
    void _hydrateSymbols(const Json& symbols);
    void _hydrateLayer(const QString& key, const Json& map);
    std::optional<int> _ptIdx(const Json& value) const;
    void _onAiPro(const Json& jobs);

    // What the room makes the screen hold, within the study's bounds (review_room_bounds.cpp).
    // Each reader cuts or drops what lies beyond a bound and tells the member so on the
    // message line.
    enum class KtBound { cut, text, lines, marks, talk, members, id, snapshot };
    void _tellBound(KtBound bound);
    // A text of the room within `limit` characters, else its first ones (a character
    // outside the BMP never split) and, when `marked`, the cut mark.
    QString _roomCut(const QString& text, qsizetype limit, bool marked = true);
    // The comment of the position `key` ("R:<n>", or a line's id) as the study keeps it,
    // its feed lines set when `feed`; none when the study holds all the room's text it may,
    // and the position keeps what it had.
    std::optional<QString> _keepRoomText(const QString& key, const QString& text, bool feed = true);
    // A mark the room puts in a layer; refused when the study holds all the marks it may.
    void _putRoomMark(Layer& layer, int idx, const KtMark& mark);
    void _takeRoomMark(Layer& layer, int idx);

    // The board: what it shows and what each gesture on it does. Gestures take display
    // points (turned for white's side); the handlers take board points.
    KtBoardScene _boardScene();
    bool _beauty() const;
    bool _emptyMarkMode() const;
    // The board point of a display point, and the reverse (the same turn).
    Pt _boardPt(Pt display) const;
    int _idx(int x, int y) const;
    void _gestureDown(Pt display, bool secondary);
    void _gestureUp();
    void _gestureLongPress(Pt display);
    void _gesturePanStart(Pt display);
    void _gesturePanUpdate(std::optional<Pt> display);
    void _gesturePanEnd();
    void _onBoardTap(int x, int y);
    void _onTap(int x, int y);
    void _onCtrlTap(int x, int y);
    void _onLongPress(int x, int y);
    void _insertTrial(int x, int y, const QList<int>& board);
    QString _nextColor();
    void _toggleMarkSel(int index, const QList<int>& board, bool group);
    // The points of the chain at (x, y) in the order a stack-driven flood fill takes them;
    // the point alone when it is empty.
    QList<Pt> _groupPoints(const QList<int>& board, int x, int y) const;
    // Point → 1-based number of the standing stone's move, and how many moves of the
    // sequence carry no diagram number.
    std::pair<QMap<int, int>, int> _numMapNow(const QList<Json>& seq, const QList<int>& board);
    void _moveToSel();
    void _clearInsTrace();

    // The text composer: the sentence menus, posting a line and the report picks.
    int _txtModeEff() const;
    bool _reportOn() const;
    QString _sectionForSel() const;
    QString _subject(const std::optional<QString>& topSign);
    void _openPredMenu(const QString& section);
    void _openStanceMenu(const QString& kind);
    // Enter in the entry field.
    void _submitComposer(const QString& text);
    void _postText(const QString& text, bool menu = false);
    bool _feedPicked(int index, const QString& line) const;
    void _toggleFeedPick(int index, const QString& line);
    void _toggleKaiwaPick(int index);
    // The picked line as it may be reported now; none when nothing (still) stands picked.
    std::optional<KtReportAsk> _reportAsk() const;
    // A report went through: the pick it was made from is dropped when still the same.
    void _reportDone(const KtReportAsk& ask, const std::optional<int>& kaiwaPicked,
                     const std::optional<KtFeedPick>& feedPick);

    // Marks, letters and deletions: sent to the room, or applied here without one.
    void _sendMark(const QString& kind, const QList<Pt>& points);
    void _sendKtMark(const QString& kind, const QList<Pt>& points);
    void _sendLabel(const QString& kind, int x, int y);
    void _sendLabelDel(int x, int y);
    void _sendDel(const QList<Pt>& points, const QString& kind);
    void _applyEmptyRange(Pt from, Pt to);
    void _deleteReviewFrom(int n);

    // The operations box: its buttons, the move counter and the navigation.
    QList<KtOpsButton> _opsFirstLine() const;
    bool _navEnabled() const;
    QString _counterText();
    bool _counterWhite();
    void _goCursor(qint64 n);
    void _toJissen();
    void _refNav(const QString& direction);

    // The diagram page's edit log and its delete-and-restore by category.
    void _logEntry(Json entry);
    bool _catMatch(const QString& cat) const;
    void _delRestore(int n);
    void _rebuildFromTimeline();

    // 変化, the diagram page and what it hands back (review_sakuzu.cpp).
    void _startChange();
    void _openSakuzu();
    ReviewScreenArgs _sakuzuArgs();
    std::optional<QList<int>> _setupBoardForSakuzu() const;
    review_screen::KtSakuzuResult _sakuzuResult() const;
    void _postSakuzu();
    // Posts a drawing of the page opened on the line `parent` (`from` of its moves, with
    // the study screen's `trial` moves at the end of the shown `seq`).
    void _takeSakuzu(const review_screen::KtSakuzuResult& result, const QString& parent,
                     std::optional<qint64> from, const QList<Json>& trial, const QList<Json>& seq);

    // The hand-offs to the AI board, the replay and the SGF record (review_handoffs.cpp).
    void _openAi();
    void _openAiPro();
    std::optional<AiBoardArgs> _aiBoardArgs(const std::optional<KvAiGameRef>& game) const;
    void _openReplay();
    ReplayScreenArgs _replayArgs();
    QString buildKentouSgf();
    void _saveKentouSgf();

    // The reference diagrams of a correspondence game (review_mail_refs.cpp): loaded once
    // after the first frame, and the own new lines sent through the link.
    void _loadMailRefs();
    void _sendMailRefs();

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
    bool _stancePlain = false;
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

    // Board gestures: the last accepted tap (monotonic ms), the point pressed in an
    // empty-point mark mode, and its drag.
    std::optional<int> _lastTapIdx;
    std::optional<qint64> _lastTapAt;
    std::optional<Pt> _tapDownPt;
    std::optional<Pt> _dragFrom;
    std::optional<Pt> _dragTo;
    bool _dragged = false;
    // What the last mark selection picked: "lb", "st" or "g".
    QString _markSelKind;
    // The next letters put without a room.
    int _nextBig = 65;
    int _nextSmall = 97;
    // The diagram page's edits in order, the ones taken back, and the category the
    // delete-and-restore buttons take ("着点", "英字", "英字&印", "印").
    QList<Json> _timeline;
    QList<Json> _undone;
    QString _delCat = QStringLiteral("着点");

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
    std::optional<KtFeedPick> _feedPick;
    // The real move numbers the next main-line text announces.
    QList<int> _pendingShown;
    // The message line.
    QString _notice;

    // Reference diagrams: the lines that came from the server, the wire id under which
    // each line sent from here went, and whether a sending is under way.
    QSet<QString> _mailRefIds;
    QHash<QString, QString> _mailRefsSent;
    bool _mailRefsSending = false;
    bool _mailRefsAsked = false;

    // The room's text held by position ("R:<n>" or a line's id), as _keepRoomText counts
    // it, and in all; the marks the room has put, in all.
    QHash<QString, qsizetype> _roomTextOf;
    qsizetype _roomText = 0;
    qsizetype _roomMarks = 0;
    // The member has read that older talk lines are let go.
    bool _talkToldFull = false;

    bool _deniedShown = false;
    bool _aiOn = false;
    int _aiProRunning = 0;
    std::optional<qint64> _aiProDoneId;
    bool _aiProSeen = false;

private:
    bool _gone() const;
    void _changed();
    void _ticked();
    bool _onBoard(int x, int y) const;
    // Without the right the member is asked to take it; with it, the right is kept alive.
    bool _mayOperate();
    // The op goes to the room with the current position key.
    void _sendOp(Json op);
    Json _pointsJson(const QList<Pt>& points) const;
    void _onJoined(const Json& event);
    void _applySnapshot(const Json& snapshot);
    void _onVariationAdded(const Json& event, bool byMe);
    void _appendKaiwa(const QString& by, const QString& text);
    // The member list of a joined answer or a "members" event.
    void _takeMembers(const Json& event);
    void _undoMenuPending();
    void _takePredicate(const KtPredChoice& choice);
    void _takeLine(const QString& line, bool menu);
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
    QMetaObject::Connection _endedSub;
    Timer _movesTimer;
    Timer _finishTimer;
};

// The real game's move maps {"color", "x", "y"} as [colour, x, y] lists.
QList<Json> ktMovesOfMaps(const QList<Json>& maps);
