#include "mail_clients_fixture.h"
#include "messages/mail_msg.h"
#include "net/mail/mail_bounds.h"
#include "net/mail/mail_game_core.h"
#include "net/mail/mail_room_state.h"
#include "support/await_outcome.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kStateMe = u"太郎"_s;

const QStringList kRefreshPaths{u"/api/mail/inbox"_s,        u"/api/mail/sent"_s,
                                u"/api/mail/trash"_s,        u"/api/mail/finished"_s,
                                u"/api/mail/apply_status"_s, u"/api/mail/designate/status"_s,
                                u"/api/mail/pending_sends"_s};

QList<qint64> stateIds(const QList<MailMessage>& messages)
{
    QList<qint64> out;
    for (const MailMessage& m : messages)
        out << m.id;
    return out;
}

}  // namespace

class TestMailRoomState : public QObject {
    Q_OBJECT
private:
    MailClientsFixture _mail;
    std::unique_ptr<MailRoomState> _state;

    FaultScript& faults() { return _mail.service->faults(); }
    // The requests since the mark, heartbeats left out (they go beside the refresh).
    QStringList requestsSince(qsizetype mark) const
    {
        QStringList paths = _mail.service->faults().order().mid(mark);
        paths.removeAll(u"/api/mail/beat"_s);
        return paths;
    }
    qint64 deliver(const QString& title, qint64 game = 0, bool unread = true)
    {
        MailInbox::Mail mail;
        mail.to = kStateMe;
        mail.from = u"次郎"_s;
        mail.title = title;
        mail.gameId = game;
        mail.unread = unread;
        mail.personal = game == 0;
        return _mail.service->mailInbox().deliver(mail);
    }
    void started()
    {
        _state->initState();
        QVERIFY(awaitOutcome(_state->startLoading()));
    }
    Json storedItems() const { return _mail.service->mailQueue().stored(kStateMe).value("items", Json::array()); }
    static Json mailRow(qsizetype i)
    {
        return Json{{"kind", "mail"}, {"to", "次郎"}, {"title", std::to_string(i)}, {"body", ""}, {"game_id", 0}};
    }
    static QString titleOf(const MailQueueItem& row) { return std::get<MailDraft>(*row).title; }
    void storeQueue(const QList<Json>& items, const char* title, const char* body)
    {
        const Json compose = mail_game_core::composeToJson(QString::fromUtf8(body), 0, QString::fromUtf8(title), {});
        QVERIFY(awaitOutcome(_mail.me->queueSave(kStateMe, items, compose)));
    }

private slots:
    void init()
    {
        QVERIFY(_mail.start(kStateMe));
        _state = std::make_unique<MailRoomState>(_mail.me.get(), kStateMe, u"自由メール対局"_s,
                                                 QStringList{u"ranking"_s, u"friendly"_s, u"free"_s});
    }
    void cleanup()
    {
        _state.reset();
        _mail.stop();
    }

    // The stored queue comes back in front; the compose fields take the stored text only
    // when both are empty.
    void queueRestored_data()
    {
        QTest::addColumn<QString>("typedTitle");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::newRow("empty fields") << u""_s << u"標題"_s << u"本文"_s;
        QTest::newRow("a title typed") << u"下書き"_s << u"下書き"_s << u""_s;
    }
    void queueRestored()
    {
        QFETCH(QString, typedTitle);
        QFETCH(QString, title);
        QFETCH(QString, body);
        const qint64 game = _mail.service->mailGames().create(kStateMe, u"次郎"_s);
        storeQueue({mail_game_core::moveDraftToJson({game, 1, 2, 2, 40, false, false, std::nullopt, u"次郎"_s}),
                    kvjson::parse(QByteArrayView(R"({"kind":"mail","to":"次郎","title":"やあ","body":"b","game_id":0})"))},
                   "標題", "本文");
        _state->setComposeTitle(typedTitle);
        started();
        QCOMPARE(_state->_status, u"送信待ち2件を戻しました（送信箱の「未送信」の行でご確認ください）"_s);
        QCOMPARE(_state->_status, MailMsg::queueRestored(2));
        QVERIFY(_state->_queueLoaded);
        QCOMPARE(_state->_queue.size(), 2);
        QVERIFY(std::holds_alternative<MailMoveDraft>(*_state->_queue.at(0)));
        QCOMPARE(_state->_title, title);
        QCOMPARE(_state->_body, body);
        _state->_switchBox(MailBoxKind::sent);
        QVERIFY(_state->_draftList() == _state->_queue);
    }

    // A queue that could not be read is asked for again at the next refresh; its rows
    // then come before the rows made meanwhile.
    void failedLoadRetried()
    {
        storeQueue({kvjson::parse(QByteArrayView(R"({"kind":"mail","to":"次郎","title":"保存","game_id":0})"))}, "", "");
        // The load at start-up and its retry beside the first refresh both fail.
        faults().script(u"/api/mail/queue"_s, Fault::answerWith(500, R"({"ok":false})"), 2);
        started();
        QTRY_VERIFY(!_state->_queueLoading);
        QVERIFY(!_state->_queueLoaded);
        QVERIFY(_state->_status.isEmpty());
        const MailQueueItem local = mail_room_screen::queueItem(MailDraft{u"花"_s, u"新しい"_s, {}, 0});
        _state->_queue << local;
        QVERIFY(awaitOutcome(_state->_refreshSilent()));
        QTRY_VERIFY(_state->_queueLoaded);
        QCOMPARE(_state->_queue.size(), 2);
        QCOMPARE(std::get<MailDraft>(*_state->_queue.at(0)).title, u"保存"_s);
        QVERIFY(_state->_queue.at(1) == local);
    }

    // A queue at its bound takes no row more. 保存 says so and keeps what was typed; the
    // endgame proposal the server lists waits there, told once, and comes in when a row
    // has left.
    void queueAtItsBound()
    {
        const qint64 game = _mail.service->mailGames().create(kStateMe, u"次郎"_s);
        MailAnticipationClient them(_mail.service->mailBase());
        QVERIFY(mailLogIn(them, u"次郎"_s));
        deliver(u"やあ"_s, 0, false);
        started();
        const qsizetype bound = mail_bounds::kQueueItems;
        for (qsizetype i = 0; i < bound; ++i)
            _state->_queue << mail_room_screen::queueItem(MailDraft{u"次郎"_s, QString::number(i), {}, 0});
        QVERIFY(awaitOutcome(_state->_selectRow(_state->_inbox.at(0))));
        _state->setComposeTitle(u"題"_s);
        _state->setComposeBody(u"本文"_s);
        _state->_saveCompose();
        QCOMPARE(_state->_queue.size(), bound);
        QCOMPARE(_state->_title, u"題"_s);
        QCOMPARE(_state->_body, u"本文"_s);
        QCOMPARE(_state->_status, u"送信待ちは1000件までです。[送信]ボタンで送信してから、もう一度[保存]してください"_s);
        _mail.clock->advance(900);
        QTRY_COMPARE(storedItems().size(), std::size_t(bound));

        QVERIFY(awaitOutcome(_mail.me->pass(game, 1, 1)) && awaitOutcome(them.pass(game, 2, 1)));
        QVERIFY(awaitOutcome(_mail.me->endgame(game, u"propose"_s, 1)) && awaitOutcome(them.endgame(game, u"propose"_s, 2)));
        QVERIFY(awaitOutcome(_mail.me->endgame(game, u"confirm"_s, 1)));
        const QString waits = u"送信待ちが1000件に達しているため、終局案1件をまだ送信待ちに入れていません（送信待ちが減ると入ります）。"_s;
        QVERIFY(awaitOutcome(_state->_refreshSilent()));
        QCOMPARE(_state->_queue.size(), bound);
        QCOMPARE(_state->_status, waits);
        _state->_status.clear();
        QVERIFY(awaitOutcome(_state->_refreshSilent()));
        QVERIFY(_state->_status.isEmpty());
        _state->_queue.removeFirst();
        QVERIFY(awaitOutcome(_state->_refreshSilent()));
        QCOMPARE(_state->_queue.size(), bound);
        QVERIFY(std::get<MailMoveDraft>(*_state->_queue.last()).endgame);
    }

    // A stored queue longer than a queue holds: its first rows come back and the member
    // is told how many of how many; the rest stay on the server, written back after the
    // room's rows, and come into the queue as its rows leave.
    void queuePastItsBound()
    {
        const qsizetype bound = mail_bounds::kQueueItems;
        QList<Json> items;
        for (qsizetype i = 0; i < bound + 2; ++i)
            items << mailRow(i);
        storeQueue(items, "", "");
        started();
        QCOMPARE(_state->_queue.size(), bound);
        QCOMPARE(titleOf(_state->_queue.last()), QString::number(bound - 1));
        QCOMPARE(_state->_status, u"送信待ちは数が多いため、はじめの1000件だけを表示しています（全1002件）。残りは、送信待ちが減ると表示されます。"_s);

        // 取消 of the first row: the next stored row comes in, and the save keeps the last.
        _state->_switchBox(MailBoxKind::sent);
        _state->_selectDraft(_state->_queue.first());
        _state->_takeBack();
        QCOMPARE(_state->_queue.size(), bound);
        QCOMPARE(titleOf(_state->_queue.last()), QString::number(bound));
        _mail.clock->advance(900);
        QTRY_COMPARE(storedItems().size(), std::size_t(bound + 1));
        const Json stored = storedItems();
        for (qsizetype i = 0; i < bound + 1; ++i)
            QCOMPARE(kvjson::stringOr(stored.at(std::size_t(i)), "title"), QString::number(i + 1));
    }

    // Every 15 s the seven requests, in order, and one heartbeat; no refresh while the
    // queue is being sent, the heartbeat still.
    void timerTick_data()
    {
        QTest::addColumn<bool>("sending");
        QTest::newRow("idle") << false;
        QTest::newRow("sending") << true;
    }
    void timerTick()
    {
        QFETCH(bool, sending);
        started();
        const qsizetype mark = faults().order().size();
        const int beats = _mail.service->mailApi().beatsOf(kStateMe);
        _state->_sending = sending;
        _mail.clock->advance(14'999);
        QCOMPARE(faults().order().size(), mark);
        _mail.clock->advance(1);
        QTRY_COMPARE(_mail.service->mailApi().beatsOf(kStateMe), beats + 1);
        if (!sending)
            QTRY_COMPARE(requestsSince(mark), kRefreshPaths);
        else
            QCOMPARE(requestsSince(mark), QStringList());
        QCOMPARE(_mail.service->mailApi().beatsOf(kStateMe), beats + 1);
    }

    // A failed inbox or sent request changes nothing; other failures keep only their part.
    void failedRefresh_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("applied");
        QTest::newRow("inbox") << u"/api/mail/inbox"_s << false;
        QTest::newRow("sent") << u"/api/mail/sent"_s << false;
        QTest::newRow("designations") << u"/api/mail/designate/status"_s << true;
    }
    void failedRefresh()
    {
        QFETCH(QString, path);
        QFETCH(bool, applied);
        started();
        deliver(u"こんにちは"_s);
        faults().script(path, Fault::answerWith(500, R"({"ok":false,"reason":"x"})"));
        QVERIFY(awaitOutcome(_state->_refreshSilent()));
        QCOMPARE(_state->_inbox.size(), applied ? 1 : 0);
        QCOMPARE(_state->_status, QString());
    }

    // A queued move of a finished game leaves the queue; a mail of that game stays. The
    // selected message and queue row survive the refresh.
    void finishedGameLeavesQueue()
    {
        const qint64 game = _mail.service->mailGames().create(kStateMe, u"次郎"_s);
        const qint64 mailId = deliver(u"やあ"_s, 0, false);
        started();
        _state->_queue = {mail_room_screen::queueItem(MailMoveDraft{game, 1, 2, 2, 0, false, false, {}, u"次郎"_s}),
                          mail_room_screen::queueItem(MailDraft{u"次郎"_s, u"t"_s, {}, game})};
        const MailQueueItem kept = _state->_queue.at(1);
        QVERIFY(awaitOutcome(_state->_selectRow(_state->_inbox.at(0))));
        QVERIFY(awaitOutcome(_mail.me->resign(game, 1)));
        QVERIFY(awaitOutcome(_state->_refreshSilent()));
        QCOMPARE(_state->_status, MailMsg::queueDroppedFinished(1));
        QVERIFY(_state->_queue == MailSendQueue{kept});
        QVERIFY(_state->_selected());
        QCOMPARE(_state->_selected()->id, mailId);
        _state->_switchBox(MailBoxKind::sent);
        _state->_selectDraft(kept);
        QVERIFY(awaitOutcome(_state->_refreshSilent()));
        QVERIFY(_state->_curDraft() == kept);
        QCOMPARE(_state->_composeGameId(), game);
        QCOMPARE(_state->_composeTo(), u"次郎"_s);
    }

    // Selecting an unread inbox message marks it read.
    void selectMarksRead()
    {
        deliver(u"未読"_s);
        started();
        QVERIFY(_state->_inbox.at(0).unread);
        QVERIFY(awaitOutcome(_state->_selectRow(_state->_inbox.at(0))));
        QVERIFY(!_state->_inbox.at(0).unread);
        QCOMPARE(_state->_selId.value_or(-1), _state->_inbox.at(0).id);
    }

    // The unread result mail of a finished game stays listed while it is read: selecting
    // it marks it read without taking it from under the pointer, its text shows, and a
    // double tap moves it to the trash. Once another row is selected it leaves the inbox
    // list, as a read notice of a finished game does.
    void resultMailStaysWhileRead()
    {
        const qint64 game = _mail.service->mailGames().create(kStateMe, u"次郎"_s);
        MailAnticipationClient them(_mail.service->mailBase());
        QVERIFY(mailLogIn(them, u"次郎"_s));
        QVERIFY(awaitOutcome(them.resign(game, 2)));
        const qint64 plain = deliver(u"やあ"_s, 0, false);
        started();
        QVERIFY(_state->_finishedGids().contains(game));
        std::optional<MailMessage> notice;
        for (const MailMessage& m : std::as_const(_state->_inbox))
            if (m.gameId == game)
                notice = m;
        QVERIFY(notice && notice->unread && !notice->personal && !notice->body.isEmpty());
        QVERIFY(stateIds(_state->_list()).contains(notice->id));

        QVERIFY(awaitOutcome(_state->_selectRow(*notice)));
        const MailMessage* shown = _state->_selected();
        QVERIFY(shown && shown->id == notice->id && !shown->unread);
        QVERIFY(stateIds(_state->_list()).contains(notice->id));
        QCOMPARE(_state->_msgViewText().first, notice->body);

        const qint64 other = deliver(u"もう一通"_s);
        QVERIFY(awaitOutcome(_state->_refreshSilent()));
        QVERIFY(stateIds(_state->_list()).contains(notice->id));
        for (const MailMessage& m : std::as_const(_state->_inbox))
            if (m.id == plain)
                QVERIFY(awaitOutcome(_state->_selectRow(m)));
        QVERIFY(!stateIds(_state->_list()).contains(notice->id));
        QVERIFY(stateIds(_state->_list()).contains(other));

        // Selected again from a fresh start, and moved to the trash by a double tap.
        for (const MailMessage& m : std::as_const(_state->_inbox))
            if (m.id == notice->id)
                _state->_selId = m.id;
        QVERIFY(stateIds(_state->_list()).contains(notice->id));
        QVERIFY(awaitOutcome(_state->_trashDouble(*_state->_selected())));
        QCOMPARE(_state->_status, u"ゴミ箱に入れました（ダブルクリックで元に戻せます）"_s);
        QVERIFY(!stateIds(_state->_inbox).contains(notice->id));
        QVERIFY(stateIds(_state->_trash).contains(notice->id));
        const auto inbox = awaitOutcome(_mail.me->inboxData(kStateMe));
        QVERIFY(inbox && inbox->ok());
        QVERIFY(!stateIds(inbox->value().messages).contains(notice->id));
    }

    // Double taps move a message to the trash and back; a refusal shows its text; nothing
    // happens while the queue is being sent.
    void trashMoves()
    {
        const qint64 id = deliver(u"捨てる"_s);
        started();
        QVERIFY(awaitOutcome(_state->_selectRow(_state->_inbox.at(0))));
        QVERIFY(awaitOutcome(_state->_trashDouble(_state->_inbox.at(0))));
        QCOMPARE(_state->_status, u"ゴミ箱に入れました（ダブルクリックで元に戻せます）"_s);
        QVERIFY(!_state->_selId);
        QCOMPARE(stateIds(_state->_trash), QList<qint64>{id});
        QVERIFY(_state->_inbox.isEmpty());

        _state->_toggleTrashBox();
        QVERIFY(_state->_box == MailBoxKind::trash);
        QCOMPARE(_state->_boxTitle(), u"ゴミ箱（1）（行をダブルクリック＝元の箱へ戻す）"_s);
        _state->_sending = true;
        QVERIFY(awaitOutcome(_state->_trashDouble(_state->_trash.at(0))));
        QCOMPARE(_state->_trash.size(), 1);
        _state->_sending = false;

        faults().script(u"/api/mail/trash/%1/restore"_s.arg(id),
                        Fault::answerWith(409, R"({"ok":false,"reason":"対局中のメールは動かせません。"})"));
        QVERIFY(awaitOutcome(_state->_trashDouble(_state->_trash.at(0))));
        QCOMPARE(_state->_status, u"対局中のメールは動かせません。"_s);
        QCOMPARE(_state->_trash.size(), 1);

        QVERIFY(awaitOutcome(_state->_trashDouble(_state->_trash.at(0))));
        QCOMPARE(_state->_status, u"元の箱へ戻しました"_s);
        QVERIFY(_state->_trash.isEmpty());
        QCOMPARE(stateIds(_state->_inbox), QList<qint64>{id});
    }

    // What each action does to the selections and the status line.
    void selectionTable()
    {
        started();
        MailMessage m;
        m.id = 5;
        const MailQueueItem row = mail_room_screen::queueItem(MailDraft{});
        const auto seed = [&] {
            _state->_selId = 1;
            _state->_selFinGid = 2;
            _state->_selDraft = row;
            _state->_status = u"s"_s;
            _state->_viewText = u"v"_s;
        };
        // selId, selFinGid, selDraft held, status, viewText after each action.
        struct Row {
            const char* name;
            std::function<void()> act;
            std::optional<qint64> selId;
            std::optional<qint64> selFin;
            bool draft;
            QString status;
            QString view;
        };
        const QList<Row> rows{
            {"box switch", [&] { _state->_switchBox(MailBoxKind::sent); }, {}, {}, false, {}, {}},
            {"kind tab", [&] { _state->_switchKind(u"free"_s); }, {}, {}, false, u"s"_s, {}},
            {"room move to a kind", [&] { _state->_roomMoveToKind(u"free"_s); }, {}, {}, true, u"s"_s, {}},
            {"message row", [&] { (void)_state->_selectRow(m); }, 5, 2, false, {}, {}},
            {"queue row", [&] { _state->_selectDraft(row); }, {}, 2, true, {}, {}},
            {"finished row", [&] { _state->_selectFin(9); }, 1, 9, true, {}, {}},
        };
        for (const Row& r : rows) {
            seed();
            r.act();
            QVERIFY2(_state->_selId == r.selId, r.name);
            QVERIFY2(_state->_selFinGid == r.selFin, r.name);
            QVERIFY2((_state->_selDraft == row) == r.draft, r.name);
            QVERIFY2(_state->_status == r.status, r.name);
            QVERIFY2(_state->_viewText == r.view, r.name);
        }
    }

    // A box past the room's bound shows its first mails, and the status line says how many
    // of how many, once and again only when that changes; a body past a mail's length
    // shows its beginning and a line that says so.
    void boxesPastTheirBounds()
    {
        const int bound = int(mail_bounds::kBoxMessages);
        QByteArray inbox = R"({"messages":[)";
        for (int i = 0; i < bound + 2; ++i)
            inbox += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(i + 1) + "}";
        inbox += "]}";
        faults().script(u"/api/mail/inbox"_s, Fault::answerWith(200, inbox), 2);
        faults().script(u"/api/mail/sent"_s,
                        Fault::answerWith(200, "{\"messages\":[{\"id\":1,\"body\":\""
                                                   + QByteArray(mail_bounds::kBodyChars + 5, 'a') + "\"}]}"),
                        -1);
        started();
        QCOMPARE(_state->_inbox.size(), bound);
        const QString told = u"受信箱は数が多いため、はじめの10000通だけを表示しています（全10002通）。"_s;
        QCOMPARE(_state->_status, told);
        _state->_switchBox(MailBoxKind::sent);
        QVERIFY(_state->_status.isEmpty());
        QVERIFY(awaitOutcome(_state->_refreshSilent()));
        QVERIFY(_state->_status.isEmpty());  // the same word is not told again
        (void)_state->_selectRow(_state->_sent.at(0));
        const QString shown = _state->_msgViewText().first;
        QCOMPARE(shown, QString(mail_bounds::kBodyChars, u'a')
                            + u"\n\n（本文が長いため、はじめの20000字だけを表示しています）"_s);
        QVERIFY(awaitOutcome(_state->_refreshSilent()));  // the inbox fits again
        QVERIFY(_state->_status.isEmpty());
        QVERIFY(_state->_inbox.size() < bound);
    }
};

KORVANE_TEST(TestMailRoomState)
#include "test_mail_room_state.moc"
