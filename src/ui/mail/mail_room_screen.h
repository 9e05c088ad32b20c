#pragma once

#include "ui/frame/kv_page.h"
#include "net/mail/mail_room_rules.h"
#include "ui/mail/mail_room_args.h"
#include "util/json/json_fwd.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

#include <memory>
#include <optional>
#include <variant>

class MailComposePanel;
struct MailFinishedGame;
struct MailGameOpening;
struct MailMoveDraft;
struct MailOpenerOf;
class MailLeftButtons;
class MailListPanel;
class MailMemberPanel;
class MailMessageView;
class MailRightButtons;
class MailRoomState;
class MailStatsPanel;
class QBoxLayout;
class QLabel;
class QWidget;

// The mail room (メール対局室): the home of correspondence games. It answers the name of a
// real-time room the member moved to, or nothing when left with [戻る].
class MailRoomScreen : public KvPageOf<QString> {
    Q_OBJECT
public:
    explicit MailRoomScreen(MailRoomArgs args);
    ~MailRoomScreen() override;

    const MailRoomArgs& args() const { return _args; }
    MailRoomState& state() { return *_st; }
    MailListPanel* listPanel() const { return _listPanel; }
    MailMessageView* messageView() const { return _messageView; }
    MailComposePanel* composePanel() const { return _compose; }
    MailRightButtons* rightButtons() const { return _rightButtons; }

    // The room move dialog; its choice goes on in _roomMoveChosen.
    void _roomMove();
    void _roomMoveChosen(const QString& choice);
    void _toggleTrashBox();
    // 操作説明: the user guide; completes when it closes.
    Pending<std::monostate> _showHelp();
    // 設定: the settings screen with the member page; the room is rebuilt afterwards.
    Pending<std::monostate> _openEnvSettings();
    // The contest's home page in the browser; a failure names the address on the status line.
    Pending<std::monostate> _openRukanoHome();
    // [戻る]: back to the page below, without a result, once the member agrees to leave
    // and the queue is saved.
    Pending<std::monostate> _leaveRoom();

    // 対局 / 再生 / 戻る and 検討 of the bar: the selected game on its board, in the viewer,
    // replayed or studied.
    Pending<std::monostate> _play();
    Pending<std::monostate> _review();
    // One game on the board when the member is seated and has no move of it queued, else
    // read-only; a draft the board hands back is queued and shown, and the room refreshes.
    Pending<std::monostate> _openGameById(qint64 gameId, const QString& kind, const QString& notice = {});
    // The board on a queued move or pass, to remake its anticipation lines.
    Pending<std::monostate> _resumeDraft(const MailQueueItem& item);
    // The replay (or the study) of a sent mail's game, and the study and replay of a
    // finished game.
    Pending<std::monostate> _openSentGame(const MailMessage& message, bool asReview);
    Pending<std::monostate> _reviewFinished(const MailFinishedGame& finished);
    Pending<std::monostate> _openFinishedReplay(const MailFinishedGame& finished);
    // The kind of the first inbox, else sent, message of the game that names one.
    QString _kindOfGame(qint64 gameId) const;
    // Games with a move or pass queued (endgame proposals do not count).
    QSet<qint64> _pendingMoveGids() const;

    // 送信: one run of the queue under the progress dialog, then its messages one dialog
    // after the other.
    Pending<std::monostate> _sendQueued();
    // The progress dialog of a run; it follows the run's progress and closes at its end.
    void _progressDialog();
    // The information dialog with 了解; completes when it closes.
    Pending<std::monostate> _info(const QString& text);
    // Whether the member may leave with what the queue holds (sending it first on request).
    Pending<bool> _confirmLeave();
    Pending<bool> _confirmLeaveLobby();
    // 退室: to a fresh login page, the first page kept.
    Pending<std::monostate> _leaveToLogin();
    // The report button of the message view.
    void _reportMail();
    void _insertToBody(const QString& phrase);

    // 表示 and 条件: the match conditions of the shown tab's kind, in the message view or
    // on the setup screen; the ranking contest's text from the service (never fails).
    void _showConds();
    Pending<std::monostate> _openConds();
    Pending<QString> _rankingConds();

    // 指定対局 / 指定確認: the flow, then a silent refresh.
    Pending<std::monostate> _designate();
    Pending<std::monostate> _designateApplyFlow();
    // One game's conditions confirmed or changed; none when cancelled or declined.
    Pending<std::optional<Json>> _designateGameConfirm(const Json& conds, const QString& name, const QString& rank,
                                                       bool incoming = false);
    // Accepts (maybe changed) or declines one received designation.
    Pending<std::monostate> _designateConfirmOne(const Json& item);

    // 対局申込: the kind, the count and the conditions, then the seek and its notice.
    Pending<std::monostate> _applyForGame();
    // The count of games chosen; none when the member cancels.
    Pending<std::optional<int>> _pickApplyCount(int initial);
    // 対局待: the open seeks, each of which may be cancelled.
    Pending<std::monostate> _seekStatus();

protected:
    void onStart() override;
    void onClose() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _afterFirstFrame();
    void _render();
    void _paintTitleBar();
    void _placeTop();
    void _placeBottom();
    Pending<std::monostate> _showMessages(QStringList messages);
    // The application to a named member after its confirmation.
    Pending<std::monostate> _designateApply(const QString& name, const QString& rank);
    // The seek of `count` games of a kind, with the conditions saved or set first.
    Pending<std::monostate> _seekWith(const QString& kind, int count);
    // The member's rank number; none without a member or beyond int.
    std::optional<int> _memberRank() const;
    // A refusal of the service goes to the status line; other failures end silently.
    void _statusOf(const Failure& failure);
    void _setStatus(const QString& text);
    // The board's draft goes to the end of the queue (a game's earlier endgame proposal
    // leaves), selected in the sent box with its notice; completes when the notice closes.
    Pending<std::monostate> _queueReturned(const MailMoveDraft& draft);
    // In one update: the sent box with that row selected and the text on the status line.
    void _showQueued(const MailQueueItem& row, const QString& text);
    Pending<MailGameOpening> _loadSentView(const MailMessage& message);
    Pending<MailGameOpening> _loadFinishedView(const MailFinishedGame& finished);
    MailOpenerOf _opener() const;
    // Pushes the page made of the loaded game and completes when it closes; a refusal
    // goes to the status line and nothing opens.
    Pending<std::monostate> _openLoaded(const Pending<MailGameOpening>& loading,
                                        std::function<KvPage*(const MailGameOpening&)> page);
    // The games the last send run opens, one after the other.
    Pending<std::monostate> _openAnswered(QList<qint64> answered, QList<qint64> negotiation);

    MailRoomArgs _args;
    MailRoomState* _st = nullptr;
    bool _painted = false;
    QWidget* _titleBar = nullptr;
    QWidget* _top = nullptr;
    QBoxLayout* _topLayout = nullptr;
    MailMemberPanel* _memberPanel = nullptr;
    MailStatsPanel* _stats = nullptr;
    MailListPanel* _listPanel = nullptr;
    MailLeftButtons* _leftButtons = nullptr;
    MailMessageView* _messageView = nullptr;
    MailRightButtons* _rightButtons = nullptr;
    MailComposePanel* _compose = nullptr;
    QWidget* _bottom = nullptr;
    QLabel* _statusLine = nullptr;
};
