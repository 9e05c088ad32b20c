#pragma once

#include "net/ai/kv_ai_client.h"
#include "ui/ai/ai_board_args.h"
#include "ui/ai/ai_frame.h"
#include "util/ai/kv_ai_home.h"
#include "util/ai/kv_ai_order.h"
#include "util/ai/kv_ai_q_draft.h"
#include "util/ai/kv_ai_result.h"
#include "util/async/clock.h"
#include "util/async/pending.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QSizeF>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// What the job flow asks of the page that shows it.
struct AiBoardHooks {
    // One screen update is done: the page redraws.
    std::function<void()> changed;
    // The dialog "AI検討" with this text and the buttons やめる and 始める: true only for
    // 始める; a tap outside answers false.
    std::function<Pending<bool>(const QString& text)> confirm;
};

// The AI board's job flow, without widgets: the game's AI home, ordering a job or
// questions after a confirmation, polling the watched job every 2 s on the program's
// clock, refreshing the saved jobs and opening answers. With a joint link the home and the
// orders go through the study room; polls and answers always go over HTTP. Every answer
// is dropped once the state closed; poll answers also once another job is watched.
class AiBoardScreenState : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kPollMs = 2000;

    AiBoardScreenState(AiBoardArgs args, AiBoardHooks hooks, QObject* parent = nullptr);

    // Start-up: the client, the side and position, then the home's load, not waited for.
    void start();
    // The page closed: the poll stops and nothing that still arrives is applied.
    void close();

    const KvAiClient& _cli() const { return _client; }
    const std::optional<KvAiHome>& home() const { return _home; }
    const QString& message() const { return _message; }
    bool busy() const { return _busy; }
    // From a press of start or questions to its order's answer (or to its dialog's no).
    bool ordering() const { return _ordering; }
    bool polling() const { return _poll.isActive(); }
    const std::optional<KvAiJobBrief>& watchedJob() const { return _watched; }
    std::optional<qint64> watchedJobId() const { return _watchedId; }
    // Jobs whose poll is on its way.
    const QSet<qint64>& jobsInFlight() const { return _inFlight; }
    const QHash<qint64, KvAiResult>& results() const { return _results; }
    std::optional<qint64> openResultId() const { return _openResultId; }
    const QString& jobType() const { return _jobType; }
    int stage() const { return _stage; }
    const QString& side() const { return _side; }
    const QList<int>& turns() const { return _turns; }
    int currentPosition() const { return _current; }
    int tab() const { return _tab; }
    int selectedCandidate() const { return _selectedCandidate; }
    int lineStep() const { return _lineStep; }
    bool questionMode() const { return _questionMode; }
    const std::optional<QPoint>& markedPoint() const { return _marked; }
    const QList<KvAiQDraft>& questionDrafts() const { return _drafts; }
    int selectedQuestion() const { return _selectedQuestion; }
    int selectedReply() const { return _selectedReply; }
    bool whiteView() const { return _whiteView; }
    bool joint() const { return _args.joint.has_value(); }

    // The choices of the start tab.
    void setJobType(const QString& type);
    void setStage(int stage);
    void setTurns(const QList<int>& turns);
    // A question of the question tab, by the home's limit; the limit's message otherwise.
    void addQuestion(const KvAiQDraft& draft);
    // The tab strip: only the tab changes.
    void setTab(int tab);
    // The chip "白方": the board turns by half a turn.
    void toggleWhiteView();
    // Question mode on or off; the marked point goes either way.
    void setQuestionMode(bool on);
    // Opens question answer i of the open answer at its position (kept on the board);
    // no reply is chosen and no line shown. The tab is the caller's.
    void selectQuestion(int i);
    // "閉じる" of the line bar: the shown line ends.
    void closeLine();

    // The shown board, read afresh from the home or the game reference at every call
    // (ai_board_screen_view.cpp).
    int _size() const;
    QList<KvAiMove> _moves() const;
    int _n() const { return _positions(); }
    // The open question answer; none without one.
    const KvAiQAnswer* _qAnswer() const;
    // The analysed position at the current position of the open answer; none without.
    const KvAiPos* _shownPos() const;
    // Position n, clamped to 0 … _n, with no line, reply, question or question mode.
    void _go(int n);
    void _selectCand(int i);
    void _pvStepBy(int d);
    // "B" or "W": the colour of the move that follows position i.
    QString _colorAt(int i) const;
    QString _colorAfter(int i, const QList<KvAiMove>& line) const;
    // The first `count` points as moves from position i, colours alternating from `first`
    // (else from _colorAt(i)).
    QList<KvAiMove> _pvMoves(int i, const QList<QPoint>& points, int count,
                             const std::optional<QString>& first = std::nullopt) const;
    AiFrame _frame() const;
    // The board after the setup stones and `moves`; refused moves are skipped.
    QList<int> _boardOf(const QList<KvAiMove>& moves) const;
    // The picture of the current frame, turned for the white view.
    AiBoardPicture _boardArea() const;
    // A touch at `tap` on the board square of side `square`.
    void _onTap(QPointF tap, QSizeF square);
    // The tabs' other choices: the side looked from, a draft taken out.
    void setSide(const QString& side);
    void removeDraft(int index);
    // Question mode on or off with its guidance; the marked point goes either way.
    void _toggleHenka();
    // The marked point as a question on the shown position (and line), by the home's limit.
    void _makeQuestion();

    Pending<KvAiAnswer> _homeOf() const;
    void _loadHome();
    Pending<bool> _confirm(const QString& jobName);
    void _start();
    void _askAi();
    void _watch(qint64 id);
    void _tick(qint64 id);
    Pending<bool> _tickOnce(qint64 id);
    Pending<bool> _refreshSaved();
    Pending<bool> _openResult(qint64 id);
    void _clearPv();
    // The open answer; none when none is open.
    const KvAiResult* _result() const;
    QString _proNotice(const KvAiHome& home) const;
    QString _withLeft(const QString& text, const QString& extra) const;

private:
    void _changed();
    void _order(const QString& jobName, const std::function<KvAiOrder()>& makeOrder, bool questions);
    void _show(qint64 id);
    int _positions() const;
    // The moves of the game the jobs were ordered for, which size what their answers hold:
    // the service's game or this client's record of it, the longer.
    qsizetype _jobGameMoves() const;

    AiBoardArgs _args;
    AiBoardHooks _hooks;
    KvAiClient _client;
    bool _closed = false;
    std::optional<KvAiHome> _home;
    QString _message;
    bool _busy = false;
    bool _ordering = false;
    Timer _poll;
    std::optional<KvAiJobBrief> _watched;
    QHash<qint64, KvAiResult> _results;
    std::optional<qint64> _openResultId;
    QString _jobType = QStringLiteral("A");
    int _stage = 1;
    QString _side = QStringLiteral("B");
    QList<int> _turns;
    int _current = 0;
    int _tab = 0;
    int _selectedCandidate = -1;
    int _lineStep = 0;
    bool _questionMode = false;
    std::optional<QPoint> _marked;
    QList<KvAiQDraft> _drafts;
    int _selectedQuestion = -1;
    int _selectedReply = -1;
    bool _whiteView = false;
    QSet<qint64> _inFlight;
    std::optional<qint64> _watchedId;
};
