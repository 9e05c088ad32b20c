#include "mail_room_fixture.h"

#include "messages/mail_msg.h"
#include "net/mail/mail_bounds.h"
#include "net/mail/mail_game_core.h"
#include "net/mail/mail_game_screen_state.h"
#include "net/mail/mail_room_open.h"
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "ui/mail/mail_anticipation_screen.h"
#include "ui/mail/mail_game_screen.h"
#include "ui/mail/mail_right_buttons.h"
#include "ui/replay/replay_screen.h"
#include "ui/replay/replay_screen_state.h"
#include "ui/settings/settings_screen.h"
#include "ui/study/review_screen.h"
#include "ui/study/review_screen_state.h"
#include "util/store/mail_unanswered_store.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using mail_room_screen::MailBarKey;

namespace {

const QString kGamesMe = MailRoomFixture::kMe;
const QString kGamesThem = MailRoomFixture::kThem;
const QString kQueuedNote = u"この対局の着手は送信待ちです（[送信]ボタンで送信されます）。盤面は閲覧のみできます"_s;

MailMoveDraft moveDraft(qint64 game, int colour, int x, int y, std::optional<MailLines> lines = std::nullopt)
{
    return {game, colour, x, y, 12, false, false, std::move(lines), kGamesThem};
}

MailMoveDraft endgameDraft(qint64 game, int colour)
{
    return {game, colour, -1, -1, 0, false, true, std::nullopt, kGamesThem};
}

}  // namespace

Q_DECLARE_METATYPE(MailMoveDraft)

// The mail room's ways into its games against the local service: which screen opens for
// which row and with what, and what the room does with what the board hands back.
class TestMailRoomGames : public QObject {
    Q_OBJECT
private:
    MailRoomFixture f;

    MailRoomState& st() { return f.st(); }
    template <class P>
    P* top() const
    {
        return qobject_cast<P*>(f.navigator->currentPage());
    }
    // A game of the friendly kind; its notice in the member's inbox when asked.
    qint64 game(const QString& black, const QString& white, bool notice = true)
    {
        const qint64 id = f.service->mailGames().create(black, white, 9, 6.5, u"friendly"_s);
        if (notice) {
            MailInbox::Mail mail;
            mail.to = kGamesMe;
            mail.from = black == kGamesMe ? white : black;
            mail.title = u"対局#%1"_s.arg(id);
            mail.gameId = id;
            mail.kind = u"friendly"_s;
            mail.gameStatus = u"playing"_s;
            mail.hasKifu = true;
            mail.personal = false;
            f.service->mailInbox().deliver(mail);
        }
        return id;
    }
    MailMessage rowOf(const QList<MailMessage>& box, qint64 gameId) const
    {
        for (const MailMessage& m : box)
            if (m.gameId == gameId)
                return m;
        return {};
    }
    // Selects the game's row of the box shown and presses the bar's button.
    bool pressOn(qint64 gameId, MailBarKey key, const QString& face)
    {
        const MailMessage m = rowOf(st()._box == MailBoxKind::sent ? st()._sent : st()._inbox, gameId);
        if (m.id == 0 || !awaitOutcome(st()._selectRow(m)))
            return false;
        return pressBar(key, face);
    }
    // Presses the bar's button of that key when it shows that face and acts.
    bool pressBar(MailBarKey key, const QString& face)
    {
        QAbstractButton* b = f.room->rightButtons()->button(key);
        if (!b || b->text() != face || !b->isEnabled())
            return false;
        b->click();
        return true;
    }
    int refreshes() const { return f.service->faults().count(u"/api/mail/pending_sends"_s); }
    // The program anew: the room closed, another login, another room over the same store.
    bool restart()
    {
        return f.navigator->pop() && QTest::qWaitFor([&] { return !f.room; }) && f.open();
    }
    Json savedRows() const { return f.service->mailQueue().stored(kGamesMe).value("items", Json::array()); }

private slots:
    void init() { QVERIFY(f.start()); }
    void cleanup() { f.stop(); }

    // 対局 opens the board only for a seated member with nothing of the game queued; the
    // viewer otherwise, after the queued-move notice when a move waits. Either way the
    // room refreshes once the page has closed.
    void playOpens_data()
    {
        QTest::addColumn<QString>("black");
        QTest::addColumn<QString>("white");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<bool>("board");
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("opponent");
        QTest::newRow("black, nothing queued") << kGamesMe << kGamesThem << false << true << 1 << kGamesThem;
        QTest::newRow("white, nothing queued") << kGamesThem << kGamesMe << false << true << 2 << kGamesThem;
        QTest::newRow("move queued") << kGamesMe << kGamesThem << true << false << 1 << kGamesThem;
        QTest::newRow("not seated") << u"花子"_s << kGamesThem << false << false << 1 << kGamesThem;
    }
    void playOpens()
    {
        QFETCH(QString, black);
        QFETCH(QString, white);
        QFETCH(bool, queued);
        QFETCH(bool, board);
        QFETCH(int, colour);
        QFETCH(QString, opponent);
        const qint64 id = game(black, white);
        QVERIFY(f.open());
        QTRY_VERIFY(rowOf(st()._inbox, id).id != 0);
        if (queued)
            st()._queue.append(mail_room_screen::queueItem(moveDraft(id, 1, 2, 2)));
        QVERIFY(pressOn(id, MailBarKey::play, u"対局"_s));
        if (queued) {
            QTRY_COMPARE(f.infoText(), kQueuedNote);
            QVERIFY(!top<MailAnticipationScreen>());
            QVERIFY(f.acknowledge());
        }
        if (board) {
            QTRY_VERIFY(top<MailGameScreen>());
            const MailGameArgs& a = top<MailGameScreen>()->state().args();
            QCOMPARE(a.gameId, id);
            QCOMPARE(a.colour, colour);
            QCOMPARE(a.myName, kGamesMe);
            QCOMPARE(a.opponentName, opponent);
            QCOMPARE(a.roomKind, u"friendly"_s);
            QCOMPARE(a.notice, QString());
            QVERIFY(!a.draft);
            QVERIFY(a.client == st()._client);
        } else {
            QTRY_VERIFY(top<MailAnticipationScreen>());
            // The viewer reads the game it was handed.
            QTRY_VERIFY(top<MailAnticipationScreen>()->snapshot().has_value());
            QCOMPARE(top<MailAnticipationScreen>()->boardSize(), 9);
        }
        const int before = refreshes();
        QVERIFY(f.navigator->pop());
        QTRY_VERIFY(refreshes() > before);
        QVERIFY(f.room->isCurrent());
        QVERIFY(f.infoText().isEmpty());
    }

    // From the mail room, 対局 on a game with a queued move opens it read-only, even on the
    // member's move, and shows the game.
    void playOnQueuedMoveOpensViewer()
    {
        const qint64 id = game(kGamesMe, kGamesThem);
        QVERIFY(f.service->mailGames().stage(id, Json{{"moves", kvjson::parse(QByteArrayView("[[2,2],[6,6]]"))}}));
        QVERIFY(f.open());
        QTRY_VERIFY(rowOf(st()._inbox, id).id != 0);
        st()._queue.append(mail_room_screen::queueItem(moveDraft(id, 1, 4, 4)));
        QVERIFY(pressOn(id, MailBarKey::play, u"対局"_s));
        QTRY_COMPARE(f.infoText(), kQueuedNote);
        f.shot("mail_room_queued_notice.png");
        QVERIFY(f.acknowledge());
        QTRY_VERIFY(top<MailAnticipationScreen>() && top<MailAnticipationScreen>()->snapshot());
        MailAnticipationScreen* viewer = top<MailAnticipationScreen>();
        QCOMPARE(viewer->board().at(2 + 9 * 2), 1);
        QCOMPARE(viewer->board().at(6 + 9 * 6), 2);
        QCOMPARE(viewer->board().at(4 + 9 * 4), 0);  // the queued move is not on the board
        f.shot("mail_room_viewer.png");
    }

    // What the board hands back goes to the end of the queue, selected in the sent box,
    // with its text on the status line and in a dialog; an endgame proposal replaces the
    // game's earlier one.
    void boardHandsBack_data()
    {
        QTest::addColumn<MailMoveDraft>("draft");
        QTest::addColumn<QString>("text");
        QTest::newRow("move") << moveDraft(0, 1, 3, 4, MailLines{{Pt{5, 5}, Pt{6, 6}}})
                              << u"着手を送信待ちに保存しました（[送信]ボタンで送信されます）"_s;
        QTest::newRow("pass") << MailMoveDraft{0, 1, -1, -1, 3, true, false, std::nullopt, kGamesThem}
                              << u"パスを送信待ちに保存しました（[送信]ボタンで送信されます）"_s;
        QTest::newRow("endgame") << endgameDraft(0, 1)
                                 << u"終局案を送信箱の「未送信」の行に保存しました（［送信］ボタンで相手方に送られます）"_s;
    }
    void boardHandsBack()
    {
        QFETCH(MailMoveDraft, draft);
        QFETCH(QString, text);
        const qint64 id = game(kGamesMe, kGamesThem);
        const qint64 other = game(kGamesMe, u"花子"_s, false);
        draft.gameId = id;
        QVERIFY(f.open());
        QTRY_VERIFY(rowOf(st()._inbox, id).id != 0);
        QVERIFY(pressOn(id, MailBarKey::play, u"対局"_s));
        QTRY_VERIFY(top<MailGameScreen>());
        f.shot("mail_room_board.png");
        // An earlier endgame proposal of this game and a row of another game wait already.
        st()._queue = {mail_room_screen::queueItem(endgameDraft(id, 1)),
                       mail_room_screen::queueItem(moveDraft(other, 1, 1, 1))};
        top<MailGameScreen>()->popWith(draft);
        QTRY_COMPARE(f.infoText(), text);
        QCOMPARE(st()._status, text);
        QCOMPARE(st()._box, MailBoxKind::sent);
        QVERIFY(st()._curDraft() == st()._queue.last());
        QVERIFY(std::get<MailMoveDraft>(*st()._queue.last()) == draft);
        QCOMPARE(st()._queue.size(), draft.endgame ? 2 : 3);
        // The queue is saved with the row, as after any change: read, then written.
        const int saves = f.service->faults().count(u"/api/mail/queue"_s);
        f.clock->advance(900);
        QTRY_VERIFY(f.service->faults().count(u"/api/mail/queue"_s) >= saves + 2);
        const Json items = f.lastBody(u"/api/mail/queue"_s).at("items");
        QCOMPARE(f.js(items.back()), f.js(mail_game_core::moveDraftToJson(draft)));
        QVERIFY(f.acknowledge());
    }

    // A move the board hands back once the queue has filled meanwhile is not kept, and the
    // member is told so; with the queue at its bound the board only shows, after a word
    // that says why.
    void aFullQueueTakesNoMove()
    {
        const qint64 id = game(kGamesMe, kGamesThem);
        QVERIFY(f.open());
        QTRY_VERIFY(rowOf(st()._inbox, id).id != 0);
        QVERIFY(pressOn(id, MailBarKey::play, u"対局"_s));
        QTRY_VERIFY(top<MailGameScreen>());
        const qsizetype bound = mail_bounds::kQueueItems;
        for (qsizetype i = 0; i < bound; ++i)
            st()._queue.append(mail_room_screen::queueItem(MailDraft{kGamesThem, QString::number(i), {}, 0}));
        const MailQueueItem last = st()._queue.last();
        top<MailGameScreen>()->popWith(moveDraft(id, 1, 3, 4));
        const QString text = u"送信待ちが1000件に達しているため、着手を保存できませんでした（相手方には送られていません）。"
                             u"[送信]ボタンで送信してから、もう一度着手してください"_s;
        QTRY_COMPARE(f.infoText(), text);
        QCOMPARE(st()._status, text);
        QCOMPARE(st()._queue.size(), bound);
        QVERIFY(st()._queue.last() == last);
        QVERIFY(f.acknowledge());

        QTRY_VERIFY(f.room->isCurrent());
        QVERIFY(pressOn(id, MailBarKey::play, u"対局"_s));
        QTRY_COMPARE(f.infoText(), u"送信待ちが1000件に達しています（[送信]ボタンで送信してください）。盤面は閲覧のみできます"_s);
        QVERIFY(f.acknowledge());
        QTRY_VERIFY(top<MailAnticipationScreen>());
    }

    // A board that hands back nothing while the game's endgame proposal now waits to be
    // sent: the refresh queues its row, which the room selects and tells of.
    void endgameRowAfterBoard()
    {
        const qint64 id = game(kGamesMe, kGamesThem);
        QVERIFY(f.service->mailGames().stage(id, Json{{"status", "negotiation"}}));
        QVERIFY(f.open());
        QTRY_VERIFY(rowOf(st()._inbox, id).id != 0);
        QVERIFY(pressOn(id, MailBarKey::play, u"対局"_s));
        QTRY_VERIFY(top<MailGameScreen>());
        // What the board would have done: both complete, and the count is presented.
        auto mine = f.member(kGamesMe);
        auto theirs = f.member(kGamesThem);
        QVERIFY(awaitOutcome(mine->endgame(id, u"propose"_s, 1)));
        QVERIFY(awaitOutcome(theirs->endgame(id, u"propose"_s, 2)));
        const auto confirmed = awaitOutcome(mine->endgame(id, u"confirm"_s, 1));
        QVERIFY(confirmed && confirmed->ok());
        QVERIFY(f.navigator->pop());
        const QString text = u"知らせの便を送信箱の「未送信」の行に保存しました（[送信]ボタンで相手方に送られます）"_s;
        QTRY_COMPARE(f.infoText(), text);
        QCOMPARE(st()._box, MailBoxKind::sent);
        const MailQueueItem row = st()._curDraft();
        QVERIFY(row);
        QVERIFY(std::get<MailMoveDraft>(*row).endgame);
        QCOMPARE(std::get<MailMoveDraft>(*row).gameId, id);
        QCOMPARE(st()._status, text);
    }

    // The opponent's endgame proposal, sent from its room, reaches the member as a move
    // does: the room's next refresh shows the game's record row unread, and 対局 on it
    // opens the board on the proposal to answer.
    void proposalReachesTheRoom()
    {
        const qint64 id = game(kGamesThem, kGamesMe, false);
        QVERIFY(f.service->mailGames().stage(id, Json{{"status", "negotiation"}}));
        QVERIFY(f.open());
        QCOMPARE(rowOf(st()._inbox, id).id, 0);
        auto mine = f.member(kGamesMe);
        auto theirs = f.member(kGamesThem);
        const auto acted = [id](MailAnticipationClient& side, const QString& action, int colour) {
            const auto done = awaitOutcome(side.endgame(id, action, colour));
            return done && done->ok();
        };
        QVERIFY(acted(*theirs, u"propose"_s, 1));
        QVERIFY(acted(*mine, u"propose"_s, 2));
        QVERIFY(acted(*theirs, u"confirm"_s, 1));
        const auto sent = awaitOutcome(theirs->endgameSend(id, 1));
        QVERIFY(sent && sent->ok());

        const int before = refreshes();
        f.clock->advance(15'000);
        QTRY_VERIFY(refreshes() > before);
        QTRY_VERIFY(rowOf(st()._inbox, id).id != 0);
        const MailMessage row = rowOf(st()._inbox, id);
        QVERIFY(row.unread && row.hasKifu && !row.personal);
        QCOMPARE(row.from, kGamesThem);
        QVERIFY(pressOn(id, MailBarKey::play, u"対局"_s));
        QTRY_VERIFY(top<MailGameScreen>() && top<MailGameScreen>()->state().data().snapshot);
        const MailGameScreenState& board = top<MailGameScreen>()->state();
        QCOMPARE(board.args().colour, 2);
        QCOMPARE(board.data().snapshot->endgame->egState, u"proposed"_s);
        QCOMPARE(board.data().snapshot->endgame->proposer, 1);
        QStringList labels;
        for (const realtime_game_screen::EgButton& b : board._negotiationControls().buttons)
            labels << b.label;
        QVERIFY2(labels.contains(u"承認"_s) && labels.contains(u"否認"_s), qPrintable(labels.join(u' ')));
    }

    // 戻る on a queued move opens the board on it; the lines it hands back replace the
    // row's, which keeps its move.
    void resumeDraft_data()
    {
        QTest::addColumn<std::optional<MailLines>>("lines");
        QTest::newRow("two lines") << std::optional<MailLines>(MailLines{{Pt{1, 1}}, {Pt{2, 2}, Pt{3, 3}}});
        QTest::newRow("no lines") << std::optional<MailLines>();
    }
    void resumeDraft()
    {
        QFETCH(std::optional<MailLines>, lines);
        const qint64 id = game(kGamesThem, kGamesMe);
        QVERIFY(f.open());
        // The board's room kind comes from the game's mail.
        QTRY_VERIFY(rowOf(st()._inbox, id).id != 0);
        const MailMoveDraft queued{id, 2, 4, 5, 30, false, false, MailLines{{Pt{7, 7}}}, QString()};
        const MailQueueItem row = mail_room_screen::queueItem(queued);
        st()._queue = {mail_room_screen::queueItem(moveDraft(id + 1, 1, 1, 1)), row};
        st()._switchBox(MailBoxKind::sent);
        st()._selectDraft(row);
        QVERIFY(pressBar(MailBarKey::play, u"戻る"_s));
        QTRY_VERIFY(top<MailGameScreen>());
        const MailGameArgs& a = top<MailGameScreen>()->state().args();
        QCOMPARE(a.gameId, id);
        QCOMPARE(a.colour, 2);
        QCOMPARE(a.myName, kGamesMe);
        QCOMPARE(a.opponentName, kGamesThem);  // from the game's names: the draft names nobody
        QCOMPARE(a.roomKind, u"friendly"_s);
        QVERIFY(a.draft == queued);
        MailMoveDraft back = queued;
        back.x = 0;  // a board that moved the stone changes nothing but the lines
        back.anticipation = lines;
        top<MailGameScreen>()->popWith(back);
        QTRY_VERIFY(f.room->isCurrent() && st()._queue.at(1) != row);
        const MailMoveDraft kept = std::get<MailMoveDraft>(*st()._queue.at(1));
        QCOMPARE(kept.x, 4);
        QCOMPARE(kept.y, 5);
        QCOMPARE(kept.seconds, 30);
        QVERIFY(kept.anticipation == lines);
        QVERIFY(st()._curDraft() == st()._queue.at(1));
        QCOMPARE(st()._status, MailMsg::backSavedNote(lines ? lines->size() : 0));
        QVERIFY(f.infoText().isEmpty());
    }

    // 戻る on a queued pass that the service took without an answer, the opponent having
    // moved since: the row with its new lines takes the request along, so the next 送信
    // finds the pass in the game and sends nothing twice; so too with a restart before 戻る
    // or after it.
    void resumeDraftKeepsItsRequest_data()
    {
        QTest::addColumn<QString>("restarted");
        QTest::newRow("same room") << u"never"_s;
        QTest::newRow("restarted before 戻る") << u"before"_s;
        QTest::newRow("restarted after 戻る") << u"after"_s;
    }
    void resumeDraftKeepsItsRequest()
    {
        QFETCH(QString, restarted);
        StoreSandbox store;
        QVERIFY(store.isValid());
        const qint64 id = game(kGamesMe, kGamesThem);
        const QString pass = u"/api/mail/games/%1/pass"_s.arg(id);
        QVERIFY(f.open());
        QVERIFY(awaitOutcome(st()._client->start(id, 1)));
        st()._queue = {mail_room_screen::queueItem(MailMoveDraft{id, 1, -1, -1, 12, true, false, std::nullopt, kGamesThem})};
        st()._queueDirty();
        f.clock->advance(900);
        QTRY_COMPARE(savedRows().size(), 1u);
        f.service->faults().script(pass, Fault::never());
        const auto run = st()._sendQueued();
        QTRY_COMPARE(f.service->faults().count(pass), 1);
        f.clock->advance(60'000);
        QVERIFY(awaitOutcome(run));
        QCOMPARE(st()._queue.size(), 1);
        const auto moved = awaitOutcome(f.member(kGamesThem)->play(id, 2, 4, 4, {}, 5));
        QVERIFY(moved && moved->ok());
        if (restarted == u"before"_s)
            QVERIFY(restart());

        const MailQueueItem row = st()._queue.first();
        st()._switchBox(MailBoxKind::sent);
        st()._selectDraft(row);
        QVERIFY(pressBar(MailBarKey::play, u"戻る"_s));
        QTRY_VERIFY(top<MailGameScreen>());
        MailMoveDraft back = std::get<MailMoveDraft>(*row);
        back.anticipation = MailLines{{Pt{4, 5}, Pt{5, 5}}};
        top<MailGameScreen>()->popWith(back);
        QTRY_VERIFY(f.room->isCurrent() && st()._queue.first() != row);
        if (restarted == u"after"_s) {
            f.clock->advance(900);
            QTRY_VERIFY(savedRows().size() == 1 && !savedRows()[0]["anticipation"].is_null());
            QVERIFY(restart());
            QVERIFY(std::get<MailMoveDraft>(*st()._queue.first()).anticipation);
        }

        const auto sent = awaitOutcome(st()._sendQueued());
        QVERIFY(sent && sent->ok() && sent->value());
        QCOMPARE(sent->value()->messages, QStringList());
        QCOMPARE(f.service->faults().count(pass), 1);
        QVERIFY(st()._queue.isEmpty());
        QVERIFY(mail_unanswered_store::load(kGamesMe).isEmpty());
    }

    // The board the room opens is handed the login token, and shows it nowhere.
    void boardNeverShowsTheToken()
    {
        MailGameArgs args{nullptr, 7, 2, kGamesMe, kGamesThem, true, u"ranking"_s, u"お知らせ"_s,
                          moveDraft(7, 2, 3, 4, MailLines{{Pt{1, 1}}}), u"tok-secret"_s};
        MailGameScreen page(args);
        QVERIFY(!page.findChildren<QLabel*>().isEmpty());
        for (const QWidget* widget : page.findChildren<QWidget*>()) {
            QVERIFY(!widget->windowTitle().contains(u"tok-secret"_s));
            if (const auto* label = qobject_cast<const QLabel*>(widget))
                QVERIFY(!label->text().contains(u"tok-secret"_s));
            if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
                QVERIFY(!button->text().contains(u"tok-secret"_s));
        }
    }

    // A queued move that meets the opponent's answer line is answered at once: after the
    // send run the game's board opens with the notice that it is the member's move again.
    void sendRunOpensAnsweredGame()
    {
        const qint64 id = game(kGamesThem, kGamesMe);
        auto theirs = f.member(kGamesThem);
        QVERIFY(awaitOutcome(theirs->start(id, 1)));
        const auto played = awaitOutcome(theirs->play(id, 1, 2, 2, MailLines{{Pt{4, 4}, Pt{5, 5}}}, 10));
        QVERIFY(played && played->ok());
        QVERIFY(f.open());
        st()._queue = {mail_room_screen::queueItem(moveDraft(id, 2, 4, 4))};
        emit st().changed();
        QVERIFY(pressBar(MailBarKey::send, u"送信"_s));
        while (!top<MailGameScreen>() && QTest::qWaitFor([&] { return !f.infoText().isEmpty() || top<MailGameScreen>(); }))
            if (!f.infoText().isEmpty())
                QVERIFY(f.acknowledge());
        QVERIFY(top<MailGameScreen>());
        const MailGameArgs& a = top<MailGameScreen>()->state().args();
        QCOMPARE(a.gameId, id);
        QCOMPARE(a.colour, 2);
        QCOMPARE(a.notice, u"相手の想定図が的中し、返し手が即座に打たれました。引き続き貴方の手番です。そのまま次の着手ができます。"_s);
        QVERIFY(st()._queue.isEmpty());
    }

    // An endgame row has no lines to remake; the sent box without a row asks for one.
    void playRefusals()
    {
        const qint64 id = game(kGamesMe, kGamesThem);
        QVERIFY(f.open());
        const MailQueueItem row = mail_room_screen::queueItem(endgameDraft(id, 1));
        st()._queue = {row};
        st()._switchBox(MailBoxKind::sent);
        QVERIFY(awaitOutcome(f.room->_play()));
        QCOMPARE(st()._status, u"想定図を作り直す「未送信」の行を送信箱で選択してください"_s);
        st()._selectDraft(row);
        QVERIFY(awaitOutcome(f.room->_play()));
        QCOMPARE(st()._status, u"「終局案」の便は想定図を持ちません（［戻る］の対象外です）"_s);
        st()._switchBox(MailBoxKind::finished);
        QVERIFY(awaitOutcome(f.room->_review()));
        QCOMPARE(st()._status, u"棋譜付きのメールを選択してください"_s);
        QVERIFY(f.room->isCurrent());
    }

    // A refusal of the game's seat ends 対局 with the server's text; nothing opens.
    void seatRefused()
    {
        const qint64 id = game(kGamesMe, kGamesThem);
        QVERIFY(f.open());
        QTRY_VERIFY(rowOf(st()._inbox, id).id != 0);
        f.service->faults().script(u"/api/mail/games/%1"_s.arg(id),
                                   Fault::answerWith(403, R"({"ok":false,"reason":"この対局は閲覧できません。"})"));
        QVERIFY(pressOn(id, MailBarKey::play, u"対局"_s));
        QTRY_COMPARE(st()._status, u"この対局は閲覧できません。"_s);
        QVERIFY(f.room->isCurrent());
    }

    // 再生 and 検討 of a sent mail's game and of a finished game: the replay's and the
    // study's inputs by the member's seat and whether the game has finished.
    void replayAndStudy_data()
    {
        QTest::addColumn<bool>("finishedBox");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<bool>("study");
        QTest::addColumn<bool>("white");
        QTest::newRow("sent, under way, replay") << false << false << false << false;
        QTest::newRow("sent, under way, study as white") << false << false << true << true;
        QTest::newRow("sent, finished, replay as white") << false << true << false << true;
        QTest::newRow("finished box, replay") << true << true << false << false;
        QTest::newRow("finished box, study as white") << true << true << true << true;
    }
    void replayAndStudy()
    {
        QFETCH(bool, finishedBox);
        QFETCH(bool, finished);
        QFETCH(bool, study);
        QFETCH(bool, white);
        const qint64 id = white ? game(kGamesThem, kGamesMe, false) : game(kGamesMe, kGamesThem, false);
        QVERIFY(f.service->mailGames().stage(
            id, Json{{"moves", kvjson::parse(QByteArrayView("[[2,2],[6,6],[-1,-1],[3,3]]"))},
                     {"clock", {{"time_method", "nhk"}, {"consider_sec", 60}, {"extra_sec", 600}}}}));
        if (finished)
            QVERIFY(f.service->mailGames().stage(
                id, Json{{"status", "finished"}, {"result", {{"winner", 1}, {"reason", "resign"}}}}));
        MailInbox::Mail sent;
        sent.from = kGamesMe;
        sent.to = kGamesThem;
        sent.title = u"対局#%1"_s.arg(id);
        sent.gameId = id;
        sent.kind = u"friendly"_s;
        sent.hasKifu = true;
        sent.gameStatus = finished ? u"finished"_s : u"playing"_s;
        f.service->mailInbox().file(sent);
        QVERIFY(f.open());
        if (finishedBox) {
            st()._switchBox(MailBoxKind::finished);
            QTRY_VERIFY(mail_room_screen::mailFinishedOf(st()._finished, id));
            st()._selectFin(id);
            QVERIFY(pressBar(study ? MailBarKey::review : MailBarKey::play, study ? u"検討"_s : u"再生"_s));
        } else {
            st()._switchBox(MailBoxKind::sent);
            QTRY_VERIFY(rowOf(st()._sent, id).id != 0);
            QVERIFY(pressOn(id, study ? MailBarKey::review : MailBarKey::play, study ? u"検討"_s : u"再生"_s));
        }
        const QList<Json> moves{Json{{"color", "B"}, {"x", 2}, {"y", 2}}, Json{{"color", "W"}, {"x", 6}, {"y", 6}},
                                Json{{"color", "B"}, {"x", nullptr}, {"y", nullptr}},
                                Json{{"color", "W"}, {"x", 3}, {"y", 3}}};
        const Json conds{{"time_method", "nhk"}, {"byoyomi", 60}, {"think_time", 600}, {"think_number", 0}};
        if (study) {
            QTRY_VERIFY(top<ReviewScreen>());
            const ReviewScreenArgs& a = top<ReviewScreen>()->state().args();
            QCOMPARE(a.size, 9);
            QVERIFY(a.moves == moves);
            QCOMPARE(a.roomLabel, mail_game_core::mailRoomCenterLabel(u"friendly"_s));
            QCOMPARE(a.header.moveCount, 3);
            QVERIFY(!a.kentouUrl);
            QCOMPARE(a.uid, kGamesMe);
            QVERIFY(a.conds == conds);
            QCOMPARE(a.whiteView, white);
            QCOMPARE(a.webPostAllowed, finished);
            QCOMPARE(a.aiRef.has_value(), finished);
            QCOMPARE(a.apiBase.has_value(), finished);
            QCOMPARE(a.mailRefs.has_value(), finishedBox);
            QCOMPARE(a.showRefsButton, finishedBox);
            if (a.mailRefs)
                QCOMPARE(a.mailRefs->color, white ? 2 : 1);
        } else {
            QTRY_VERIFY(top<ReplayScreen>());
            const ReplayScreenArgs& a = top<ReplayScreen>()->state().args();
            QCOMPARE(a.size, 9);
            QVERIFY(a.moves == moves);
            QCOMPARE(a.title, mail_game_core::mailRoomCenterLabel(u"friendly"_s));
            QCOMPARE(a.myName, kGamesMe);
            QVERIFY(a.conds == conds);
            QCOMPARE(a.whiteView, white);
            QCOMPARE(a.canTransfer, finished);
            QCOMPARE(a.aiRef.has_value(), finished);
            if (a.aiRef) {
                QCOMPARE(a.aiRef->gameId, QString::number(id));
                QCOMPARE(a.aiRef->kind, u"mail"_s);
            }
            QCOMPARE(a.apiBase.has_value(), finished);
        }
        QVERIFY(f.navigator->pop());
        QTRY_VERIFY(f.room->isCurrent());
    }

    // 検討 on a received mail with diagrams finds its game among the finished games,
    // reading the finished box when the room has not yet; a game not there is named.
    void reviewFromRefsMail()
    {
        const qint64 id = game(kGamesThem, kGamesMe, false);
        QVERIFY(f.service->mailGames().stage(id, Json{{"status", "finished"}}));
        QVERIFY(f.service->mailRefs().stage(id, 1, Json::array()));
        QVERIFY(f.open());
        QTRY_VERIFY(rowOf(st()._inbox, id).refsNo == 1);
        st()._finished.clear();
        const int reads = f.service->faults().count(u"/api/mail/finished"_s);
        QVERIFY(pressOn(id, MailBarKey::review, u"検討"_s));
        QTRY_VERIFY(top<ReviewScreen>());
        QVERIFY(f.service->faults().count(u"/api/mail/finished"_s) > reads);
        QCOMPARE(top<ReviewScreen>()->state().args().mailRefs->color, 2);
        QVERIFY(f.navigator->pop());
        QTRY_VERIFY(f.room->isCurrent());

        // A mail whose game the finished box does not hold.
        MailInbox::Mail stray;
        stray.to = kGamesMe;
        stray.from = kGamesThem;
        stray.title = u"参考図"_s;
        stray.gameId = id + 100;
        stray.hasKifu = true;
        stray.refsNo = 1;
        f.service->mailInbox().deliver(stray);
        QVERIFY(awaitOutcome(st()._refreshSilent()));
        QVERIFY(pressOn(id + 100, MailBarKey::review, u"検討"_s));
        QTRY_COMPARE(st()._status, u"完了箱にこの対局が見当たりません（完了箱を開いてから、もう一度お試しください）"_s);
        QVERIFY(f.room->isCurrent());
    }

    // Closing the settings screen, changed or not, updates the room once.
    void settingsRebuildOnce()
    {
        QVERIFY(f.open());
        const Pending<std::monostate> closed = f.room->_openEnvSettings();
        QTRY_VERIFY(top<SettingsScreen>());
        QSignalSpy updates(&st(), &MailRoomState::changed);
        QVERIFY(f.navigator->pop());
        QVERIFY(awaitOutcome(closed));
        QCOMPARE(updates.count(), 1);
    }
};

KORVANE_TEST(TestMailRoomGames)
#include "test_mail_room_games.moc"
