#pragma once

#include "ui/replay/replay_screen_args.h"
#include "ui/study/review_screen_args.h"
#include "util/async/pending.h"
#include "util/async/clock.h"
#include "util/json/json.h"

#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class RefTree;

// What the state asks of the page that shows it.
struct ReplayScreenHooks {
    // The page is still shown; answers and events that arrive later ask first.
    std::function<bool()> shown;
    // The state changed: the page redraws.
    std::function<void()> changed;
    // The comment dialog of a position: its title and the present text; the text when
    // confirmed, none otherwise.
    std::function<Pending<std::optional<QString>>(const QString&, const QString&)> askComment;
};

// What the board view paints for the shown position, already turned for the white view.
struct ReplayBoardView {
    QList<int> board;
    int lastIndex = -1;
    QSet<int> dead;
    QSet<int> inserted;
    // Point index → move number, while numbers are shown.
    QMap<int, int> numbers;
};

// The state of the replay screen without widgets: the line the cursor walks (the real
// game or one reference figure of a study), the position shown, automatic play and the
// navigation among the figures. Every change recomputes the position from the start;
// nothing is cached, so the study's comments and tree show as they change.
class ReplayScreenState : public QObject {
    Q_OBJECT
public:
    // Automatic play's speeds, seconds per move.
    static const QList<double>& speeds();

    explicit ReplayScreenState(ReplayScreenArgs args, ReplayScreenHooks hooks = {}, QObject* parent = nullptr);
    ~ReplayScreenState() override;

    const ReplayScreenArgs& args() const { return _args; }

    // Listens to the study's link, opens at the final position of the real game and asks
    // whether the AI service is on.
    void initState();
    // Stops automatic play and both subscriptions; the study's link stays open.
    void dispose();

    // The line the cursor walks, as replay move maps {"color", "x", "y"}.
    QList<Json> _effMoves() const;
    int _max() const;
    // The study's tree, or null without a session.
    RefTree* _tree() const;
    // The comments of the positions: the study's, else the input's.
    const QMap<int, QString>& _comments() const;
    void _rebuild();
    void _go(qint64 n);
    void _discardTrialIfAny(const QString& reason);
    void _commentMove(bool forward);
    // "up", "first", "prev", "next", "last", "down".
    void _refNav(const QString& direction);
    int _refInitCursor() const;
    // The check box 参考図初期着手表示: moves the cursor at once while a figure is shown.
    void _setRefFromStart(bool on);
    QSet<int> _branchPoints() const;
    std::optional<QString> _refAt(int n) const;

    // Automatic play.
    void _toggleAuto();
    void _tick();
    void _stopAuto();
    bool _autoRunning() const { return _autoTimer.isActive(); }

    // The rows of the 再生 tab.
    bool _figureShown() const;
    // The shown figure's own moves (L); 0 on the real game and for an unknown id.
    int _figureOwnMoves() const;
    // The figure's moves shown and still to come.
    std::pair<int, int> _figureProgress() const;
    QString _cursorText() const;
    QString _refCountsText() const;
    QString _refCodeText() const;
    QString _figureMovesText() const;

    // The board and the tools.
    ReplayBoardView _boardView() const;
    void _setWhiteView(bool on);
    // The last move shown is white's.
    bool _lastShownWhite() const;
    QStringList _feedLines() const;
    QString _transferTitle() const;
    // The study's setup stones as a board, else the input's start position.
    std::optional<QList<int>> _setupBoardForSakuzu() const;
    // How many of the shown figure's own moves lie up to the cursor.
    int _sakuzuTail() const;

    // The diagram page's inputs: the shown position with its trial stones.
    ReviewScreenArgs _sakuzuArgs() const;

    // Trial moves and posting to the study (replay_trial.cpp).
    bool _canPost() const;
    bool _textBlocked() const;
    // The 検討投稿 button answers.
    bool _commentEnabled() const;
    void _toggleVarMode();
    void _trialPass();
    void _trialUndo();
    void _postVariation();
    void _postComment();
    // A tap at `offset` of the painted square of `canvas` size.
    void _onTapBoard(QPointF offset, QSizeF canvas);
    QString _nextColor() const;
    QList<Json> _playedSoFar() const;

    // The study room's events: new figures and comments.
    void _onClientEvent(const Json& event);

    // --- fields ---
    qint64 _cursor = 0;
    QList<int> _board;
    int _lastMove = -1;
    int _koPoint = -1;
    Timer _autoTimer;
    double _speed = 1.0;
    bool _stopAtComment = false;
    bool _stopAtRef = false;
    bool _includeRefs = false;
    bool _refFromStart = false;
    std::optional<QString> _refId;
    std::optional<qint64> _detourReturn;
    bool _whiteView = false;
    bool _showNumbers = false;
    int _tab = 2;
    bool _trialOn = false;
    QList<Json> _trial;
    // "自動", "黒" or "白": the colour of the next trial move.
    QString _turnChoice = QStringLiteral("自動");
    // The comment field of a figure.
    QString _textCtrl;
    // A figure went to the room and has not come back yet.
    bool _posting = false;
    QString _note;
    bool _aiOn = false;

private:
    bool _gone() const;
    void _changed();
    bool _cutRoomText(QString& text);
    void _tell(const QString& line);
    // The first `_cursor` moves of the line as [colour, x, y].
    QList<Json> _shownMovesAsLists() const;
    int _realLength() const;

    ReplayScreenArgs _args;
    ReplayScreenHooks _hooks;
    QMap<int, QString> _noComments;
    bool _disposed = false;
    QMetaObject::Connection _eventSub;
    QMetaObject::Connection _errorSub;
};
