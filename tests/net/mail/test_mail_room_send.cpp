#include "mail_clients_fixture.h"
#include "messages/mail_msg.h"
#include "net/api/server_addresses.h"
#include "net/mail/mail_bounds.h"
#include "net/mail/mail_game_core.h"
#include "net/mail/mail_game_view.h"
#include "net/mail/mail_room_state.h"
#include "net/mail/mail_send_queue.h"
#include "support/await_outcome.h"
#include "support/json_compare.h"
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "support/unanswered_as_before.h"
#include "util/json/json.h"
#include "util/store/mail_unanswered_store.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace mail_room_screen;

namespace {

const QString kSendMe = u"太郎"_s;
const QString kSendThem = u"次郎"_s;
const QString kKeptBack = u"送れなかった便は、送信待ちに残しました。しばらくしてから、もう一度［送信］してください。"_s;
const QString kOfficeKeptBack = u"事務局あての便は、送信待ちに残しました。しばらくしてから、もう一度［送信］してください。"_s;
const QString kStopped = u"送信失敗：いまサーバーにつながりませんでした。少し時間をおいて、もう一度お試しください。（残り1件）"_s;

QString unsureMail(const QString& label)
{
    return label + u" は、送信できたかどうか確かめられませんでした。届いていることもありますので、送信箱をお確かめください。"
                   u"送信待ちに残してありますので、もう一度送るときは［送信］を押してください。"_s;
}

// A mail whose request the service answered, found again in the server's queue.
QString sentBefore(const QString& label)
{
    return label + u" は、前回の［送信］で送信済みのため、送信待ちから外しました。"_s;
}

// Rows that left the server's queue in another window.
QString leftElsewhere(qsizetype n)
{
    return u"送信待ちのうち"_s + QString::number(n)
           + u"件は、ほかの画面で送信待ちから外されていたため、この画面でも外しました。送られたかどうかは、送信箱や対局の盤面でお確かめください。"_s;
}

QString unsureMove(const QString& label)
{
    return label + u" は、送信できたかどうか確かめられませんでした。届いていることもありますので、対局の盤面をお確かめください。"
                   u"送信待ちに残してありますので、もう一度送るときは［送信］を押してください。"_s;
}

// A gateway's page in place of the service's answer: the request never reached it.
Fault gatewayPage()
{
    return Fault::answerWith(502, "<html><body>502 Bad Gateway</body></html>", "text/html");
}

QByteArray refusal(const char* reason)
{
    return QByteArray(R"({"ok":false,"reason":")") + reason + "\"}";
}

MailQueueItem sendMail(const QString& to, qint64 game, const QString& title)
{
    return queueItem(MailDraft{to, title, title + u"の本文"_s, game});
}

MailQueueItem sendMove(qint64 game, int colour, int x, int y, bool pass = false)
{
    return queueItem(MailMoveDraft{game, colour, pass ? -1 : x, pass ? -1 : y, 30, pass, false, std::nullopt, kSendThem});
}

MailQueueItem endgameRow(qint64 game)
{
    return queueItem(MailMoveDraft{game, 1, -1, -1, 0, false, true, std::nullopt, kSendThem});
}

}  // namespace

class TestMailRoomSend : public QObject {
    Q_OBJECT
private:
    MailClientsFixture _mail;
    std::unique_ptr<MailRoomState> _state;

    FaultScript& faults() { return _mail.service->faults(); }
    qint64 savedRev() const { return _mail.service->mailQueue().stored(kSendMe).value("rev", qint64(0)); }
    Json savedCompose() const { return _mail.service->mailQueue().stored(kSendMe).value("compose", Json::object()); }
    // The requests of a run since the mark: its own, after its reading of the queue and
    // before the save and the refresh.
    QStringList runPaths(qsizetype mark) const
    {
        QStringList paths = _mail.service->faults().order().mid(mark);
        if (!paths.isEmpty() && paths.first() == u"/api/mail/queue"_s)
            paths.removeFirst();
        const qsizetype save = paths.indexOf(u"/api/mail/queue"_s);
        return save < 0 ? paths : paths.first(save);
    }
    // The next save's reading of the queue answered as the service would, its writing
    // refused.
    void refuseNextSave()
    {
        Json stored = _mail.service->mailQueue().stored(kSendMe);
        stored["ok"] = true;
        faults().script(u"/api/mail/queue"_s, Fault::answerWith(200, kvjson::dumpBytes(stored)));
        faults().script(u"/api/mail/queue"_s, Fault::answerWith(500, refusal("x")));
    }
    // A game of the member as black, started: black to play.
    qint64 blackGame()
    {
        const qint64 game = _mail.service->mailGames().create(kSendMe, kSendThem);
        awaitOutcome(_mail.me->start(game, 1));
        return game;
    }
    // The room entered (again), its queue loaded from the server.
    void enterRoom()
    {
        _state = std::make_unique<MailRoomState>(_mail.me.get(), kSendMe, u"自由メール対局"_s,
                                                 QStringList{u"ranking"_s, u"friendly"_s, u"free"_s});
        _state->initState();
        QVERIFY(awaitOutcome(_state->startLoading()));
        QVERIFY(_state->_queueLoaded);
        // The first refresh asks for a save, which reads the server's queue and finds the
        // loaded payload unchanged; a test starts once it has ended.
        _mail.clock->advance(900);
        QVERIFY(awaitOutcome(_state->_saveQueueNow()));
    }
    // "same room", "left" (the room closed and entered again) or "restarted" (the program
    // anew: another login, another room over the same store).
    void comeBack(const QString& how)
    {
        if (how == u"same room"_s)
            return;
        _state->dispose();
        _state.reset();
        if (how == u"restarted"_s)
            return startAgain();
        enterRoom();
    }
    // The program starts again, after leaving or a kill: a new login and a new room.
    void startAgain()
    {
        _mail.me = std::make_unique<MailAnticipationClient>(_mail.service->mailBase());
        QVERIFY(mailLogIn(*_mail.me, kSendMe));
        enterRoom();
    }
    // A run whose request to `path` is held past the client's limit: the service takes
    // it and never answers.
    MailSendReport sendUnanswered(const QString& path) { return sendUnansweredIn(*_state, path); }
    MailSendReport sendUnansweredIn(MailRoomState& room, const QString& path)
    {
        const int before = faults().count(path);
        faults().script(path, Fault::never());
        const auto run = room._sendQueued();
        if (!QTest::qWaitFor([&] { return faults().count(path) == before + 1; }))
            return {{u"no request"_s}, {}, {}};
        _mail.clock->advance(60'000);
        const auto outcome = awaitOutcome(run);
        if (!outcome || !outcome->ok() || !outcome->value())
            return {{u"no run"_s}, {}, {}};
        return *outcome->value();
    }
    // A second room of the member (another window, or a copy of the program elsewhere),
    // its queue loaded from the server.
    std::unique_ptr<MailRoomState> secondRoom()
    {
        auto room = std::make_unique<MailRoomState>(_mail.me.get(), kSendMe, u"自由メール対局"_s,
                                                    QStringList{u"ranking"_s, u"friendly"_s, u"free"_s});
        room->initState();
        if (!awaitOutcome(room->startLoading()) || !room->_queueLoaded)
            return nullptr;
        return room;
    }
    // The rows stored on the server, as an earlier visit left them.
    bool storeRows(const MailSendQueue& rows)
    {
        QList<Json> items;
        for (const MailQueueItem& row : rows)
            items << draftToJson(*row);
        const auto saved = awaitOutcome(_mail.me->queueSave(kSendMe, items, mail_game_core::composeToJson({}, 0, {}, {})));
        return saved && saved->ok() && saved->value();
    }
    Json storedItems() const { return _mail.service->mailQueue().stored(kSendMe).value("items", Json::array()); }
    // A game of the member as black, both sides passed and proposed: confirmed, the
    // member's proposal waits to be sent from the room.
    qint64 proposedGame(bool confirmed)
    {
        const qint64 game = _mail.service->mailGames().create(kSendMe, kSendThem);
        const bool played = awaitOutcome(_mail.me->pass(game, 1, 1)) && awaitOutcome(_mail.them->pass(game, 2, 1))
                            && awaitOutcome(_mail.me->endgame(game, u"propose"_s, 1))
                            && awaitOutcome(_mail.them->endgame(game, u"propose"_s, 2));
        if (played && confirmed) {
            const auto done = awaitOutcome(_mail.me->endgame(game, u"confirm"_s, 1));
            if (!done || !done->ok())
                return 0;
        }
        return played ? game : 0;
    }
    MailSendReport send() { return sendIn(*_state); }
    bool played(MailAnticipationClient& who, qint64 game, int colour, int x, int y)
    {
        const auto outcome = awaitOutcome(who.play(game, colour, x, y, {}, 5));
        return outcome && outcome->ok();
    }
    qsizetype serverRows() const
    {
        return qsizetype(_mail.service->mailQueue().stored(kSendMe).value("items", Json::array()).size());
    }
    QList<mail_unanswered_store::Row> remembered() const { return mail_unanswered_store::load(kSendMe); }
    // "<fingerprint>:<moves>" of each entry.
    QStringList rememberedRows() const
    {
        QStringList rows;
        for (const mail_unanswered_store::Row& r : remembered())
            rows << r.row + u':' + QString::number(r.moves);
        return rows;
    }
    MailSendReport sendIn(MailRoomState& room)
    {
        const auto run = awaitOutcome(room._sendQueued());
        if (!run || !run->ok() || !run->value())
            return {{u"no run"_s}, {}, {}};
        return *run->value();
    }

private slots:
    void init()
    {
        QVERIFY(_mail.start(kSendMe, kSendThem));
        enterRoom();
    }
    void cleanup()
    {
        _state.reset();
        _mail.stop();
    }

    // One save 900 ms after the last key, which reads the server's queue and writes it; a
    // cursor move sends none; a failed save goes again at the next change or refresh.
    void queueSaveDebounced()
    {
        const qint64 rev = savedRev();
        const int requests = faults().count(u"/api/mail/queue"_s);
        _state->setComposeTitle(u"あ"_s);
        _mail.clock->advance(500);
        _state->setComposeTitle(u"あい"_s);
        _mail.clock->advance(899);
        _state->composeTouched();
        _mail.clock->advance(899);
        QCOMPARE(faults().count(u"/api/mail/queue"_s), requests);
        _mail.clock->advance(1);
        QTRY_COMPARE(savedRev(), rev + 1);
        QCOMPARE(kvjson::stringOr(savedCompose(), "title"), u"あい"_s);

        // The cursor moves; then a real change: only that one goes out.
        _state->composeTouched();
        _mail.clock->advance(900);
        _state->setComposeBody(u"本文"_s);
        _mail.clock->advance(900);
        QTRY_COMPARE(kvjson::stringOr(savedCompose(), "body"), u"本文"_s);
        QCOMPARE(savedRev(), rev + 2);
        QCOMPARE(faults().count(u"/api/mail/queue"_s), requests + 4);

        // Refused: forgotten, so the next change sends everything again...
        refuseNextSave();
        _state->setComposeTitle(u"題"_s);
        _mail.clock->advance(900);
        QTRY_COMPARE(faults().count(u"/api/mail/queue"_s), requests + 6);
        QCOMPARE(savedRev(), rev + 2);
        _state->setComposeBody(u"本文2"_s);
        _mail.clock->advance(900);
        QTRY_COMPARE(savedRev(), rev + 3);
        QCOMPARE(kvjson::stringOr(savedCompose(), "title"), u"題"_s);
        QVERIFY(awaitOutcome(_state->_saveQueueNow()));  // its answer has come

        // ...and so does the next refresh, with nothing changed meanwhile; a reading that
        // fails writes nothing and is forgotten the same way.
        faults().script(u"/api/mail/queue"_s, Fault::answerWith(500, refusal("x")));
        _state->setComposeTitle(u"題2"_s);
        _mail.clock->advance(900);
        QTRY_COMPARE(faults().count(u"/api/mail/queue"_s), requests + 9);
        QVERIFY(awaitOutcome(_state->_refreshSilent()));
        _mail.clock->advance(900);
        QTRY_COMPARE(savedRev(), rev + 4);
        QCOMPARE(kvjson::stringOr(savedCompose(), "title"), u"題2"_s);
    }

    // Saves asked for while one is under way (two changes' and a caller's) are one save,
    // made once: refused, it is not sent again until the next change or refresh.
    void savesAskedMeanwhileGoAsOne()
    {
        const qint64 rev = savedRev();
        const int requests = faults().count(u"/api/mail/queue"_s);
        faults().scriptFor("POST", u"/api/mail/queue"_s, Fault::late(5'000));
        faults().scriptFor("POST", u"/api/mail/queue"_s, Fault::answerWith(500, refusal("x")));
        _state->setComposeTitle(u"一"_s);
        _mail.clock->advance(900);
        QTRY_COMPARE(faults().count(u"/api/mail/queue"_s), requests + 2);
        _state->setComposeTitle(u"二"_s);
        _mail.clock->advance(900);
        _state->setComposeBody(u"三"_s);
        _mail.clock->advance(900);
        const Pending<std::monostate> asked = _state->_saveQueueNow();
        _mail.clock->advance(5'000);
        QVERIFY(awaitOutcome(asked));
        QCOMPARE(faults().count(u"/api/mail/queue"_s), requests + 4);
        QCOMPARE(savedRev(), rev + 1);
        QCOMPARE(kvjson::stringOr(savedCompose(), "title"), u"一"_s);
    }

    // A move of a game, two mails of that game and a plain mail refused with 429: the move,
    // both mails attached with the move's colour, then the plain mail; progress out of 4;
    // the refusal and the kept-back text once; the mail back at the end, the queue saved.
    void runAttachesAndKeepsBack()
    {
        const qint64 game = blackGame();
        const MailQueueItem plain = sendMail(u"花子"_s, 0, u"ごあいさつ"_s);
        _state->_queue = {sendMove(game, 1, 2, 2), sendMail(kSendThem, game, u"一"_s), plain,
                          sendMail(kSendThem, game, u"二"_s)};
        faults().script(u"/api/mail/messages"_s, Fault::answerWith(429, refusal("ただいま混み合っています")));
        QSignalSpy progress(_state.get(), &MailRoomState::sendProgress);
        QSignalSpy handled(_state.get(), &MailRoomState::sendHandled);
        const qsizetype mark = faults().order().size();
        const qint64 rev = savedRev();

        const MailSendReport report = send();
        const QString games = u"/api/mail/games/%1"_s.arg(game);
        QCOMPARE(runPaths(mark), (QStringList{games, games + u"/play"_s, games + u"/attach_message"_s,
                                              games + u"/attach_message"_s, u"/api/mail/messages"_s}));
        QStringList texts;
        for (const QList<QVariant>& args : progress)
            texts << args.at(0).toString();
        QCOMPARE(texts, (QStringList{u"メッセージ送信中 0/4"_s, u"メッセージ送信中 1/4"_s, u"メッセージ送信中 2/4"_s,
                                     u"メッセージ送信中 3/4"_s, u"メッセージ送信中 4/4"_s}));
        QCOMPARE(handled.size(), 1);
        QCOMPARE(report.messages, (QStringList{u"メール：花子　ごあいさつ は送信できませんでした（ただいま混み合っています）"_s,
                                               kKeptBack}));
        const QList<Json> attached = _mail.service->mailGames().attached(game);
        QCOMPARE(attached.size(), 2);
        for (const Json& a : attached)
            QCOMPARE(a.value("color", 0), 1);
        QCOMPARE(kvjson::stringOr(attached.at(1), "title"), u"二"_s);
        QVERIFY(_state->_queue == MailSendQueue{plain});
        QVERIFY(!_state->_sending);
        QCOMPARE(savedRev(), rev + 1);
        QCOMPARE(_mail.service->mailQueue().stored(kSendMe)["items"].size(), 1u);
    }

    // Refusals cost only their row: a refused move leaves the queue and its mail goes out
    // after the rest through the game's seat; mails to the office refused with 503 are
    // each kept with the office's text.
    void refusals()
    {
        const qint64 game = blackGame();
        const QString games = u"/api/mail/games/%1"_s.arg(game);
        const MailQueueItem office1 = sendMail(u"事務局"_s, 0, u"質問1"_s);
        const MailQueueItem office2 = sendMail(u"事務局"_s, 0, u"質問2"_s);
        _state->_queue = {sendMove(game, 1, 2, 2), sendMail(kSendThem, game, u"添え文"_s), office1, office2};
        faults().script(games + u"/play"_s, Fault::answerWith(409, refusal("その点には打てません")));
        faults().script(u"/api/mail/messages"_s, Fault::answerWith(503, refusal("保守中です")), 2);
        const qsizetype mark = faults().order().size();

        const MailSendReport report = send();
        QCOMPARE(runPaths(mark), (QStringList{games, games + u"/play"_s, u"/api/mail/messages"_s,
                                              u"/api/mail/messages"_s, games, games + u"/attach_message"_s}));
        QCOMPARE(report.messages,
                 (QStringList{u"着手：対局#%1（次郎） は送信できませんでした（その点には打てません）"_s.arg(game),
                              u"メール：事務局　質問1 は送信できませんでした（保守中です）"_s, kOfficeKeptBack,
                              u"メール：事務局　質問2 は送信できませんでした（保守中です）"_s, kOfficeKeptBack}));
        QVERIFY(report.answered.isEmpty());
        QCOMPARE(_mail.service->mailGames().attached(game).size(), 1);
        QVERIFY(_state->_queue == (MailSendQueue{office1, office2}));
        QVERIFY(_state->_status.isEmpty());
    }

    // A reply that cannot be read (a gateway's page) is no refusal: the run stops at the
    // row, nothing leaves the queue, and the queue kept on the server holds every row. The
    // next run asks the game first and sends the move once.
    void unreadableReplyStops_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("a gateway's 502 page") << 502 << QByteArray("text/html");
        QTest::newRow("a page with 200") << 200 << QByteArray("text/html; charset=utf-8");
    }
    void unreadableReplyStops()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, type);
        const qint64 game = blackGame();
        const qint64 other = blackGame();
        const QString games = u"/api/mail/games/%1"_s.arg(game);
        const QString others = u"/api/mail/games/%1"_s.arg(other);
        const MailQueueItem first = sendMail(u"花子"_s, 0, u"先"_s);
        const MailQueueItem move = sendMove(game, 1, 2, 2);
        const MailQueueItem attached = sendMail(kSendThem, game, u"添え文"_s);
        const MailQueueItem next = sendMove(other, 1, 3, 3);
        const MailQueueItem last = sendMail(u"花子"_s, 0, u"後"_s);
        _state->_queue = {first, move, attached, next, last};
        faults().script(games + u"/play"_s,
                        Fault::answerWith(status, "<html><body><h1>502 Bad Gateway</h1></body></html>", type));
        qsizetype mark = faults().order().size();

        MailSendReport report = send();
        QCOMPARE(runPaths(mark), (QStringList{u"/api/mail/messages"_s, games, games + u"/play"_s}));
        QCOMPARE(report.messages, QStringList());
        QCOMPARE(_state->_status,
                 u"送信失敗：いまサーバーにつながりませんでした。少し時間をおいて、もう一度お試しください。（残り3件）"_s);
        const MailSendQueue kept{move, next, last, attached};
        QVERIFY(_state->_queue == kept);
        KV_COMPARE_JSON(_mail.service->mailQueue().stored(kSendMe)["items"], queueToJson(kept));

        mark = faults().order().size();
        report = send();
        QCOMPARE(runPaths(mark), (QStringList{games, games + u"/play"_s, games + u"/attach_message"_s, others,
                                              others + u"/play"_s, u"/api/mail/messages"_s}));
        QCOMPARE(report.messages, QStringList());
        QVERIFY(_state->_queue.isEmpty());
        QVERIFY(_state->_status.isEmpty());
        const auto view = awaitOutcome(_mail.them->gameView(game, true, 2));
        QVERIFY(view && view->ok());
        QCOMPARE(view->value().snapshot.history.size(), 1);
    }

    // A request that got no answer in time may have been taken: the next run reads the
    // game, finds the move, pass or answered move standing, and counts the row as sent
    // without a second request and without a refusal; its mail still goes.
    void unansweredRowThatStood_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("move") << u"move"_s;
        QTest::newRow("pass") << u"pass"_s;
        QTest::newRow("move answered at once") << u"answered"_s;
    }
    void unansweredRowThatStood()
    {
        QFETCH(QString, kind);
        qint64 game = 0;
        MailQueueItem row;
        if (kind == u"answered"_s) {
            // 次郎 plays black and expects 太郎 at G7, answering G3.
            game = _mail.service->mailGames().create(kSendThem, kSendMe);
            QVERIFY(awaitOutcome(_mail.them->start(game, 1)));
            QVERIFY(awaitOutcome(_mail.them->play(game, 1, 2, 2, {{{6, 6}, {6, 2}}}, 10)));
            QVERIFY(awaitOutcome(_mail.me->start(game, 2)));
            row = sendMove(game, 2, 6, 6);
        } else {
            game = blackGame();
            row = sendMove(game, 1, 2, 2, kind == u"pass"_s);
        }
        const QString games = u"/api/mail/games/%1"_s.arg(game);
        const QString path = games + (kind == u"pass"_s ? u"/pass"_s : u"/play"_s);
        const MailQueueItem mail = sendMail(kSendThem, game, u"添え文"_s);
        _state->_queue = {row, mail};
        const int before = faults().count(path);
        faults().script(path, Fault::never());
        const auto run = _state->_sendQueued();
        QTRY_COMPARE(faults().count(path), before + 1);
        _mail.clock->advance(60'000);
        const auto outcome = awaitOutcome(run);
        QVERIFY(outcome && outcome->ok() && outcome->value());
        QVERIFY(outcome->value()->messages.isEmpty());
        QCOMPARE(_state->_status,
                 u"送信失敗：いまサーバーにつながりませんでした。少し時間をおいて、もう一度お試しください。（残り1件）"_s);
        QVERIFY(_state->_queue == (MailSendQueue{row, mail}));

        const qsizetype mark = faults().order().size();
        const MailSendReport report = send();
        QCOMPARE(runPaths(mark), (QStringList{games, games + u"/attach_message"_s}));
        QCOMPARE(report.messages, QStringList());
        QCOMPARE(report.answered, kind == u"answered"_s ? QList<qint64>{game} : QList<qint64>());
        QCOMPARE(faults().count(path), before + 1);
        QVERIFY(_state->_queue.isEmpty());
        QCOMPARE(_mail.service->mailGames().attached(game).size(), 1);
        const auto view = awaitOutcome(_mail.them->gameView(game, true, 1));
        QVERIFY(view && view->ok());
        QCOMPARE(view->value().snapshot.history.size(), kind == u"answered"_s ? 3 : 1);
    }

    // A pass or a move held past the client's limit was taken; the game then moved on: the
    // opponent moved (the turn is the member's again), or captured the stone (its point is
    // empty again). The next 送信, in the same room, after leaving it or after a restart,
    // finds the row in the game's record and sends nothing twice.
    void unansweredRowThenTheGameMovedOn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("how");
        for (const QString& how : {u"same room"_s, u"left"_s, u"restarted"_s}) {
            QTest::addRow("pass, then a move of the opponent, %s", qPrintable(how)) << u"pass"_s << how;
            QTest::addRow("move, then captured, %s", qPrintable(how)) << u"captured"_s << how;
        }
    }
    void unansweredRowThenTheGameMovedOn()
    {
        QFETCH(QString, kind);
        QFETCH(QString, how);
        StoreSandbox store;
        QVERIFY(store.isValid());
        enterRoom();
        const qint64 game = blackGame();
        const QString games = u"/api/mail/games/%1"_s.arg(game);
        const bool pass = kind == u"pass"_s;
        if (!pass) {
            // White stands at B1; black's stone at A1 is taken by A2.
            QVERIFY(awaitOutcome(_mail.me->play(game, 1, 8, 8, {}, 5)));
            QVERIFY(awaitOutcome(_mail.them->play(game, 2, 1, 0, {}, 5)));
        }
        const QString path = games + (pass ? u"/pass"_s : u"/play"_s);
        const MailQueueItem row = sendMove(game, 1, 0, 0, pass);
        _state->_queue = {row};
        MailSendReport report = sendUnanswered(path);
        QCOMPARE(report.messages, QStringList());
        QCOMPARE(_state->_status, kStopped);
        QVERIFY(_state->_queue == MailSendQueue{row});

        const auto moved = awaitOutcome(_mail.them->play(game, 2, pass ? 4 : 0, pass ? 4 : 1, {}, 5));
        QVERIFY(moved && moved->ok());
        const auto state = awaitOutcome(_mail.them->snapshot(game, 2));
        QVERIFY(state && state->ok());
        QCOMPARE(state->value().turn, 1);
        QCOMPARE(state->value().board.at(0), 0);

        comeBack(how);
        QCOMPARE(_state->_queue.size(), 1);
        const qsizetype mark = faults().order().size();
        const int sent = faults().count(path);
        report = send();
        QCOMPARE(runPaths(mark), QStringList{games});
        QCOMPARE(faults().count(path), sent);
        QCOMPARE(report.messages, QStringList());
        QVERIFY(_state->_queue.isEmpty());
        QVERIFY(_state->_status.isEmpty());
        const auto view = awaitOutcome(_mail.them->gameView(game, true, 2));
        QVERIFY(view && view->ok());
        QCOMPARE(view->value().snapshot.history.size(), pass ? 2 : 4);
        QVERIFY(mail_unanswered_store::load(kSendMe).isEmpty());
    }

    // The member takes back a row whose request was taken without an answer, after the game
    // moved on, and makes the same action anew: a pass after the opponent's move, or a move
    // at the same point after its stone was captured. The new row is not judged by the old
    // request: it reaches the service, and the game holds both. So in the same room and
    // after a restart between taking back and sending.
    void takenBackAndMadeAgain_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("how");
        for (const QString& how : {u"same room"_s, u"restarted"_s}) {
            QTest::addRow("pass, then a move of the opponent, %s", qPrintable(how)) << u"pass"_s << how;
            QTest::addRow("move, captured, played again, %s", qPrintable(how)) << u"captured"_s << how;
        }
    }
    void takenBackAndMadeAgain()
    {
        QFETCH(QString, kind);
        QFETCH(QString, how);
        StoreSandbox store;
        QVERIFY(store.isValid());
        enterRoom();
        const qint64 game = blackGame();
        const QString games = u"/api/mail/games/%1"_s.arg(game);
        const bool pass = kind == u"pass"_s;
        const auto play = [&](MailAnticipationClient& who, int colour, int x, int y) {
            const auto played = awaitOutcome(who.play(game, colour, x, y, {}, 5));
            return played && played->ok();
        };
        if (!pass) {
            // Black C1 beside white A1; the row is black B1.
            QVERIFY(play(*_mail.me, 1, 2, 0));
            QVERIFY(play(*_mail.them, 2, 0, 0));
        }
        const QString path = games + (pass ? u"/pass"_s : u"/play"_s);
        const MailQueueItem stale = sendMove(game, 1, 1, 0, pass);
        _state->_queue = {stale};
        MailSendReport report = sendUnanswered(path);
        QCOMPARE(report.messages, QStringList());
        QCOMPARE(_state->_status, kStopped);
        qsizetype due = pass ? 1 : 3;

        if (pass) {
            QVERIFY(play(*_mail.them, 2, 4, 4));
            due += 1;
        } else {
            // White B2, C2 and D1 take B1 and C1, black playing elsewhere: B1 is free again.
            QVERIFY(play(*_mail.them, 2, 1, 1));
            QVERIFY(play(*_mail.me, 1, 8, 8));
            QVERIFY(play(*_mail.them, 2, 2, 1));
            QVERIFY(play(*_mail.me, 1, 8, 6));
            QVERIFY(play(*_mail.them, 2, 3, 0));
            due += 5;
        }
        const auto state = awaitOutcome(_mail.them->snapshot(game, 2));
        QVERIFY(state && state->ok());
        QCOMPARE(state->value().turn, 1);
        QCOMPARE(state->value().board.at(1), 0);

        // 取消 in the sent box, then the board hands back the same action, made anew.
        _state->_switchBox(MailBoxKind::sent);
        _state->_selectDraft(stale);
        _state->_takeBack();
        QVERIFY(_state->_queue.isEmpty());
        const MailQueueItem again = sendMove(game, 1, 1, 0, pass);
        _state->_queue.append(again);
        _state->_queueDirty();
        _mail.clock->advance(900);
        // The new row is saved before the member leaves, as leaving the room waits for it.
        QVERIFY(awaitOutcome(_state->_saveQueueNow()));

        comeBack(how);
        QCOMPARE(_state->_queue.size(), 1);
        const int sent = faults().count(path);
        report = send();
        QCOMPARE(faults().count(path), sent + 1);
        QCOMPARE(report.messages, QStringList());
        QCOMPARE(report.answered, QList<qint64>());
        QVERIFY(_state->_queue.isEmpty());
        const auto view = awaitOutcome(_mail.them->gameView(game, true, 2));
        QVERIFY(view && view->ok());
        QCOMPARE(view->value().snapshot.history.size(), due + 1);
        const SgfMove last = view->value().snapshot.history.last();
        QCOMPARE(last.color, 1);
        QCOMPARE(last.x, pass ? -1 : 1);
        QVERIFY(mail_unanswered_store::load(kSendMe).isEmpty());
    }

    // A request taken without an answer whose row never reached the server's queue (every
    // save of it failed, and the member quit): the next visit reads the whole queue, finds
    // no row of the action and spends the entry. The game goes on; the same action made
    // later, a pass or a move at the same point after its stone was captured, is saved,
    // and after a restart it reaches the service.
    void anEntryOutlivesItsRow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pass") << u"pass"_s;
        QTest::newRow("move, captured, played again") << u"captured"_s;
    }
    void anEntryOutlivesItsRow()
    {
        QFETCH(QString, kind);
        StoreSandbox store;
        QVERIFY(store.isValid());
        enterRoom();
        const qint64 game = blackGame();
        const bool pass = kind == u"pass"_s;
        const QString path = u"/api/mail/games/%1/"_s.arg(game) + (pass ? u"pass"_s : u"play"_s);
        if (!pass) {
            // Black C1 beside white A1; the row is black B1.
            QVERIFY(played(*_mail.me, game, 1, 2, 0));
            QVERIFY(played(*_mail.them, game, 2, 0, 0));
        }
        // Every save of the queue fails; its reads answer.
        faults().scriptFor("POST", u"/api/mail/queue"_s, gatewayPage(), -1);
        _state->_queue = {sendMove(game, 1, 1, 0, pass)};
        _state->_queueDirty();
        _mail.clock->advance(900);
        QCOMPARE(sendUnanswered(path).messages, QStringList());
        QCOMPARE(remembered().size(), 1);
        QCOMPARE(serverRows(), 0);
        faults().clear();

        comeBack(u"restarted"_s);
        QVERIFY(_state->_queue.isEmpty());
        QVERIFY(remembered().isEmpty());
        qsizetype due = pass ? 1 : 3;
        if (pass) {
            QVERIFY(played(*_mail.them, game, 2, 4, 4));
            QVERIFY(played(*_mail.me, game, 1, 8, 8));
            QVERIFY(played(*_mail.them, game, 2, 6, 6));
            due += 3;
        } else {
            // White B2, C2 and D1 take B1 and C1, black playing elsewhere: B1 is free again.
            QVERIFY(played(*_mail.them, game, 2, 1, 1));
            QVERIFY(played(*_mail.me, game, 1, 8, 8));
            QVERIFY(played(*_mail.them, game, 2, 2, 1));
            QVERIFY(played(*_mail.me, game, 1, 8, 6));
            QVERIFY(played(*_mail.them, game, 2, 3, 0));
            due += 5;
        }
        _state->_queue = {sendMove(game, 1, 1, 0, pass)};
        _state->_queueDirty();
        _mail.clock->advance(900);
        QTRY_COMPARE(serverRows(), 1);

        comeBack(u"restarted"_s);
        QCOMPARE(_state->_queue.size(), 1);
        const int sent = faults().count(path);
        const MailSendReport report = send();
        QCOMPARE(faults().count(path), sent + 1);
        QCOMPARE(report.messages, QStringList());
        QVERIFY(_state->_queue.isEmpty());
        const auto view = awaitOutcome(_mail.them->gameView(game, true, 2));
        QVERIFY(view && view->ok());
        QCOMPARE(view->value().snapshot.history.size(), due + 1);
        QCOMPARE(view->value().snapshot.history.last().color, 1);
        QCOMPARE(view->value().snapshot.history.last().x, pass ? -1 : 1);
        QVERIFY(remembered().isEmpty());
    }

    // A room that spent an entry, having read the server's queue before the row's save
    // succeeded (or another copy that did): the room that follows the row writes the entry
    // again at its next read, before its save brings the row to the server, so that after a
    // restart the row is still checked and the pass the service took is not sent twice.
    void anEntryWrittenAgainAfterASave_data()
    {
        QTest::addColumn<bool>("secondRoom");
        QTest::newRow("a second room read the queue") << true;
        QTest::newRow("another copy spent it") << false;
    }
    void anEntryWrittenAgainAfterASave()
    {
        QFETCH(bool, secondRoom);
        StoreSandbox store;
        QVERIFY(store.isValid());
        enterRoom();
        const qint64 game = blackGame();
        const QString path = u"/api/mail/games/%1/pass"_s.arg(game);
        const MailQueueItem row = sendMove(game, 1, -1, -1, true);
        // Every save of the queue fails; its reads answer.
        faults().scriptFor("POST", u"/api/mail/queue"_s, gatewayPage(), -1);
        _state->_queue = {row};
        _state->_queueDirty();
        _mail.clock->advance(900);
        QCOMPARE(sendUnanswered(path).messages, QStringList());
        QCOMPARE(rememberedRows(), (QStringList{u"%1:0"_s.arg(mailRowFingerprint(*row))}));
        faults().clear();
        if (secondRoom) {
            MailRoomState other(_mail.me.get(), kSendMe, u"自由メール対局"_s,
                                QStringList{u"ranking"_s, u"friendly"_s, u"free"_s});
            other.initState();
            QVERIFY(awaitOutcome(other.startLoading()));
            QVERIFY(other._queue.isEmpty());
            other.dispose();
        } else {
            for (const mail_unanswered_store::Row& r : remembered())
                unanswered_as_before::forget(kSendMe, r.key());
        }
        QVERIFY(remembered().isEmpty());

        _state->_queueDirty();
        _mail.clock->advance(900);
        QTRY_COMPARE(serverRows(), 1);
        // Written again, by the time the save's answer has come.
        QTRY_COMPARE(rememberedRows(), (QStringList{u"%1:0"_s.arg(mailRowFingerprint(*row))}));
        comeBack(u"restarted"_s);
        QCOMPARE(_state->_queue.size(), 1);
        QCOMPARE(send().messages, QStringList());
        QCOMPARE(faults().count(path), 1);
        QVERIFY(_state->_queue.isEmpty());
        QVERIFY(remembered().isEmpty());
    }

    // Each request without an answer whose game cannot tell is told once and held back;
    // the member's next 送信 sends it; when that one too gets no answer, the next run tells
    // again rather than sending. A mail is told at its failure, and sent at the next press.
    void toldOfEachRequest_data()
    {
        QTest::addColumn<bool>("mail");
        QTest::newRow("move") << false;
        QTest::newRow("mail") << true;
    }
    void toldOfEachRequest()
    {
        QFETCH(bool, mail);
        const qint64 game = blackGame();
        // States without record or count: the game cannot tell.
        _mail.service->mailGames().script().withhold(game, {u"history"_s, u"moves"_s});
        const MailQueueItem row = mail ? sendMail(u"花子"_s, 0, u"ごあいさつ"_s) : sendMove(game, 1, 2, 2);
        const QString path = mail ? u"/api/mail/messages"_s : u"/api/mail/games/%1/play"_s.arg(game);
        const QStringList told{mail ? unsureMail(queueItemLabel(*row)) : unsureMove(queueItemLabel(*row))};
        const QStringList failed = mail ? told : QStringList();
        _state->_queue = {row};
        for (int request = 1; request <= 2; ++request) {
            faults().script(path, gatewayPage());
            QCOMPARE(send().messages, failed);
            QCOMPARE(faults().count(path), request);
            QCOMPARE(_state->_status, kStopped);
            if (!mail) {
                QCOMPARE(send().messages, told);
                QCOMPARE(faults().count(path), request);
            }
            QVERIFY(_state->_queue == MailSendQueue{row});
        }
        QCOMPARE(send().messages, QStringList());
        QCOMPARE(faults().count(path), 3);
        QVERIFY(_state->_queue.isEmpty());
    }

    // A state whose record is shorter than its count leaves moves out: a pass the service
    // took without an answer is not taken for unsent because the record ends before it.
    void aCutRecordCannotTell()
    {
        const qint64 game = blackGame();
        const QString path = u"/api/mail/games/%1/pass"_s.arg(game);
        QVERIFY(played(*_mail.me, game, 1, 2, 2));
        QVERIFY(played(*_mail.them, game, 2, 6, 6));
        const MailQueueItem row = sendMove(game, 1, -1, -1, true);
        _state->_queue = {row};
        QCOMPARE(sendUnanswered(path).messages, QStringList());
        QVERIFY(played(*_mail.them, game, 2, 4, 4));
        // The record as far as the pass, left out; the count says four.
        const auto state = awaitOutcome(_mail.me->snapshot(game, 1));
        QVERIFY(state && state->ok());
        QCOMPARE(state->value().history.size(), 4);
        QCOMPARE(state->value().moves, 4);
        _mail.service->mailGames().script().overlay(
            game, Json{{"history", kvjson::parse(QByteArrayView(R"([{"color":1,"x":2,"y":2},{"color":2,"x":6,"y":6}])"))}});

        const MailSendReport report = send();
        QCOMPARE(report.messages, QStringList{unsureMove(queueItemLabel(*row))});
        QCOMPARE(faults().count(path), 1);
        QVERIFY(_state->_queue == MailSendQueue{row});
    }

    // Two rooms of the same member over one store (two windows, or two copies of the
    // program), each with a row held past the client's limit: each room's row is still
    // remembered after both have stored theirs. Each run saves the queue with the other's
    // row, so the first room's next run finds both standing, its own and, by the other's
    // remembered request, the other's, and sends neither again; the other room's run then
    // finds them gone from the server's queue.
    void twoRoomsKeepEachOthersRows()
    {
        StoreSandbox store;
        QVERIFY(store.isValid());
        enterRoom();
        MailRoomState other(_mail.me.get(), kSendMe, u"自由メール対局"_s,
                            QStringList{u"ranking"_s, u"friendly"_s, u"free"_s});
        other.initState();
        QVERIFY(awaitOutcome(other.startLoading()));
        const qint64 first = blackGame();
        const qint64 second = blackGame();
        const MailQueueItem mine = sendMove(first, 1, 2, 2, true);
        const MailQueueItem theirs = sendMove(second, 1, 3, 3);
        _state->_queue = {mine};
        other._queue = {theirs};
        QVERIFY(awaitOutcome(other._saveQueueNow()));

        QCOMPARE(sendUnanswered(u"/api/mail/games/%1/pass"_s.arg(first)).messages, QStringList());
        QCOMPARE(sendUnansweredIn(other, u"/api/mail/games/%1/play"_s.arg(second)).messages, QStringList());
        const auto remembered = [&] {
            QStringList rows;
            for (const mail_unanswered_store::Row& r : mail_unanswered_store::load(kSendMe))
                rows << r.row;
            return rows;
        };
        QCOMPARE(remembered(), (QStringList{mailRowFingerprint(*mine), mailRowFingerprint(*theirs)}));

        const int passes = faults().count(u"/api/mail/games/%1/pass"_s.arg(first));
        QCOMPARE(_state->_queue.size(), 2);
        QCOMPARE(send().messages, QStringList());
        QCOMPARE(faults().count(u"/api/mail/games/%1/pass"_s.arg(first)), passes);
        QCOMPARE(faults().count(u"/api/mail/games/%1/play"_s.arg(second)), 1);
        QVERIFY(remembered().isEmpty());
        QVERIFY(_state->_queue.isEmpty());
        QCOMPARE(sendIn(other).messages, QStringList());
        QCOMPARE(faults().count(u"/api/mail/games/%1/pass"_s.arg(first)), passes);
        QCOMPARE(faults().count(u"/api/mail/games/%1/play"_s.arg(second)), 1);
        QVERIFY(other._queue.isEmpty());
        other.dispose();
    }

    // Two rooms hold the same stored row. One sends it, or finds its unanswered pass
    // standing after the opponent moved, and saves the queue without it: the other's run
    // reads the server's queue first, lets the row go with a word, and sends nothing.
    void twoRoomsSendARowOnce_data()
    {
        QTest::addColumn<bool>("pass");
        QTest::newRow("a pass found standing") << true;
        QTest::newRow("a mail sent") << false;
    }
    void twoRoomsSendARowOnce()
    {
        QFETCH(bool, pass);
        const qint64 game = blackGame();
        const QString path = pass ? u"/api/mail/games/%1/pass"_s.arg(game) : u"/api/mail/messages"_s;
        QVERIFY(storeRows({pass ? sendMove(game, 1, -1, -1, true) : sendMail(u"花子"_s, 0, u"ごあいさつ"_s)}));
        comeBack(u"left"_s);
        const std::unique_ptr<MailRoomState> other = secondRoom();
        QVERIFY(other);
        QCOMPARE(other->_queue.size(), 1);
        if (pass) {
            QCOMPARE(sendUnanswered(path).messages, QStringList());
            QVERIFY(awaitOutcome(_mail.them->play(game, 2, 4, 4, {}, 5)));
        }
        QCOMPARE(send().messages, QStringList());
        QVERIFY(_state->_queue.isEmpty());
        QVERIFY(storedItems().empty());
        const int sent = faults().count(path);
        QCOMPARE(sent, 1);

        const MailSendReport report = sendIn(*other);
        QCOMPARE(faults().count(path), sent);
        QCOMPARE(report.messages, QStringList());
        QVERIFY(other->_queue.isEmpty());
        QCOMPARE(other->_status, leftElsewhere(1));
        QVERIFY(storedItems().empty());
        if (pass) {
            const auto view = awaitOutcome(_mail.them->gameView(game, true, 2));
            QVERIFY(view && view->ok());
            QCOMPARE(view->value().snapshot.history.size(), 2);
        }
        other->dispose();
    }

    // A row another room saved meanwhile is taken into the run, after this room's rows,
    // rather than saved away by the run's closing save; a row this room made and has not
    // saved yet goes as well. Each goes once.
    void aRunTakesInAnotherRoomsRows()
    {
        const MailQueueItem first = sendMail(u"花子"_s, 0, u"一"_s);
        QVERIFY(storeRows({first}));
        comeBack(u"left"_s);
        const std::unique_ptr<MailRoomState> other = secondRoom();
        QVERIFY(other);
        other->_queue << sendMail(u"花子"_s, 0, u"二"_s);
        QVERIFY(awaitOutcome(other->_saveQueueNow()));
        QCOMPARE(storedItems().size(), 2u);
        _state->_queue << sendMail(u"花子"_s, 0, u"三"_s);
        const qsizetype mark = faults().order().size();

        QCOMPARE(send().messages, QStringList());
        QCOMPARE(runPaths(mark).count(u"/api/mail/messages"_s), 3);
        QCOMPARE(kvjson::stringOr(faults().last(u"/api/mail/messages"_s)->json(), "title"), u"二"_s);
        const auto sentBox = awaitOutcome(_mail.me->sentData(kSendMe));
        QVERIFY(sentBox && sentBox->ok());
        QStringList sentTitles;
        for (const MailMessage& m : sentBox->value().messages)
            sentTitles << m.title;
        sentTitles.sort();
        QCOMPARE(sentTitles, (QStringList{u"一"_s, u"三"_s, u"二"_s}));
        QCOMPARE(_state->_status, u"ほかの画面で保存された送信待ち1件を加えました。"_s);
        QVERIFY(_state->_queue.isEmpty());
        QVERIFY(storedItems().empty());
        other->dispose();
    }

    // A run sends a pass, or a mail, and the service takes it and answers; then the line
    // drops, so the run's closing save and the save on leaving fail and the server's queue
    // still holds the row. After a restart (the opponent having moved meanwhile) the row
    // read back from that queue is not sent again: the pass is found in the game's record,
    // and the mail is told as sent and leaves the queue.
    void aTakenRowIsNotSentAgainAfterARestart_data()
    {
        QTest::addColumn<bool>("pass");
        QTest::newRow("a pass") << true;
        QTest::newRow("a mail") << false;
    }
    void aTakenRowIsNotSentAgainAfterARestart()
    {
        QFETCH(bool, pass);
        StoreSandbox store;
        QVERIFY(store.isValid());
        enterRoom();
        const qint64 game = blackGame();
        const QString path = pass ? u"/api/mail/games/%1/pass"_s.arg(game) : u"/api/mail/messages"_s;
        const MailQueueItem row = pass ? sendMove(game, 1, -1, -1, true) : sendMail(u"花子"_s, 0, u"ごあいさつ"_s);
        _state->_queue = {row};
        _state->_queueDirty();
        _mail.clock->advance(900);
        QTRY_COMPARE(serverRows(), 1);
        faults().scriptFor("POST", u"/api/mail/queue"_s, gatewayPage(), -1);
        QCOMPARE(send().messages, QStringList());
        QCOMPARE(faults().count(path), 1);
        QVERIFY(_state->_queue.isEmpty());
        QVERIFY(awaitOutcome(_state->_saveQueueNow()));
        QCOMPARE(serverRows(), 1);
        faults().clear();
        if (pass)
            QVERIFY(played(*_mail.them, game, 2, 4, 4));

        comeBack(u"restarted"_s);
        QCOMPARE(_state->_queue.size(), 1);
        const MailSendReport report = send();
        QCOMPARE(faults().count(path), 1);
        QCOMPARE(report.messages, pass ? QStringList() : QStringList{sentBefore(queueItemLabel(*row))});
        QVERIFY(_state->_queue.isEmpty());
        QCOMPARE(serverRows(), 0);
        if (pass) {
            const auto view = awaitOutcome(_mail.them->gameView(game, true, 2));
            QVERIFY(view && view->ok());
            QCOMPARE(view->value().snapshot.history.size(), 2);
        }
        QVERIFY(remembered().isEmpty());
    }

    // The program is killed while a request is on its way, and the service takes it: the
    // next start finds the row in the server's queue and the request in the store. The pass
    // stands in the game's record and is not played again after the opponent's move; the
    // mail is told and held back, and goes at the member's next 送信.
    void aRequestInFlightAtAKill_data()
    {
        QTest::addColumn<bool>("pass");
        QTest::newRow("a pass") << true;
        QTest::newRow("a mail") << false;
    }
    void aRequestInFlightAtAKill()
    {
        QFETCH(bool, pass);
        StoreSandbox store;
        QVERIFY(store.isValid());
        enterRoom();
        const qint64 game = blackGame();
        const QString path = pass ? u"/api/mail/games/%1/pass"_s.arg(game) : u"/api/mail/messages"_s;
        const MailQueueItem row = pass ? sendMove(game, 1, -1, -1, true) : sendMail(u"花子"_s, 0, u"ごあいさつ"_s);
        _state->_queue = {row};
        _state->_queueDirty();
        _mail.clock->advance(900);
        QTRY_COMPARE(serverRows(), 1);
        faults().script(path, Fault::never());
        const auto run = _state->_sendQueued();
        QTRY_COMPARE(faults().count(path), 1);
        // Killed: the room goes at once, nothing saved or written after this moment.
        _state.reset();
        if (pass)
            QVERIFY(played(*_mail.them, game, 2, 4, 4));

        startAgain();
        QCOMPARE(_state->_queue.size(), 1);
        MailSendReport report = send();
        QCOMPARE(faults().count(path), 1);
        if (pass) {
            QCOMPARE(report.messages, QStringList());
            QVERIFY(_state->_queue.isEmpty());
            const auto view = awaitOutcome(_mail.them->gameView(game, true, 2));
            QVERIFY(view && view->ok());
            QCOMPARE(view->value().snapshot.history.size(), 2);
        } else {
            QCOMPARE(report.messages, QStringList{unsureMail(queueItemLabel(*row))});
            QCOMPARE(_state->_queue.size(), 1);
            QCOMPARE(send().messages, QStringList());
            QCOMPARE(faults().count(path), 2);
            QVERIFY(_state->_queue.isEmpty());
        }
        QVERIFY(remembered().isEmpty());
    }

    // Killed in a run of mails, the second on its way after the first was answered: what the
    // store holds is all the next start has. The mails of that run are requests without an
    // answer there, gone or not: each is told and held back, none sent again unasked.
    void aKillInARunOfMails()
    {
        StoreSandbox store;
        QVERIFY(store.isValid());
        enterRoom();
        const QString path = u"/api/mail/messages"_s;
        const MailSendQueue rows{sendMail(u"花子"_s, 0, u"一"_s), sendMail(u"花子"_s, 0, u"二"_s),
                                 sendMail(u"花子"_s, 0, u"三"_s)};
        QVERIFY(storeRows(rows));
        comeBack(u"left"_s);
        faults().script(path, Fault::late(1'000));
        faults().script(path, Fault::never());
        const auto run = _state->_sendQueued();
        QTRY_COMPARE(faults().count(path), 1);
        _mail.clock->advance(1'000);
        QTRY_COMPARE(faults().count(path), 2);
        _state.reset();

        startAgain();
        QCOMPARE(_state->_queue.size(), 3);
        QStringList told;
        for (const MailQueueItem& row : rows)
            told << unsureMail(queueItemLabel(*row));
        QCOMPARE(send().messages, told);
        QCOMPARE(faults().count(path), 2);
        QCOMPARE(_state->_queue.size(), 3);
    }

    // Another copy of the program holds the store's lock when a pass goes: the pass is not
    // held back for it. Its entry waits in memory, read as made, and reaches the file once
    // the lock is free, so the next start still finds the pass in the game's record.
    void aRequestGoesWhileTheStoreWaits()
    {
        StoreSandbox store;
        QVERIFY(store.isValid());
        enterRoom();
        const qint64 game = blackGame();
        const QString path = u"/api/mail/games/%1/pass"_s.arg(game);
        const MailQueueItem row = sendMove(game, 1, -1, -1, true);
        _state->_queue = {row};
        _state->_queueDirty();
        _mail.clock->advance(900);
        QTRY_COMPARE(serverRows(), 1);
        {
            StoreOtherCopy other(store, u"kv_other"_s);
            QVERIFY(other.holding());
            QCOMPARE(sendUnanswered(path).messages, QStringList());
            QCOMPARE(faults().count(path), 1);
            QCOMPARE(rememberedRows(), QStringList{u"%1:0"_s.arg(mailRowFingerprint(*row))});
            QVERIFY(!store.readStore().contains("kv_mail_unanswered"));
            QVERIFY(other.letGo());
            QVERIFY(other.finished());
        }
        _mail.clock->advance(30);
        QTRY_VERIFY(store.readStore().contains("kv_mail_unanswered"));
        QVERIFY(played(*_mail.them, game, 2, 4, 4));

        comeBack(u"restarted"_s);
        QCOMPARE(send().messages, QStringList());
        QCOMPARE(faults().count(path), 1);
        QVERIFY(_state->_queue.isEmpty());
    }

    // Two windows are open when a game's confirmed proposal starts to wait: each refresh
    // queues it, each saves. The server's queue holds one row for the game, the proposal
    // goes once, and neither window tells it as refused.
    void twoRoomsOneEndgameProposal()
    {
        const std::unique_ptr<MailRoomState> other = secondRoom();
        QVERIFY(other);
        const qint64 game = proposedGame(true);
        QVERIFY(game);
        QVERIFY(awaitOutcome(_state->_refreshSilent()));
        QVERIFY(awaitOutcome(other->_refreshSilent()));
        QCOMPARE(_state->_queue.size(), 1);
        QCOMPARE(other->_queue.size(), 1);
        QVERIFY(awaitOutcome(_state->_saveQueueNow()));
        QVERIFY(awaitOutcome(other->_saveQueueNow()));
        QCOMPARE(storedItems().size(), 1u);
        QCOMPARE(other->_queue.size(), 1);

        const QString endgameSend = u"/api/mail/games/%1/endgame_send"_s.arg(game);
        QCOMPARE(send().messages, QStringList());
        QCOMPARE(faults().count(endgameSend), 1);
        QVERIFY(_state->_queue.isEmpty());
        QCOMPARE(sendIn(*other).messages, QStringList());
        QCOMPARE(faults().count(endgameSend), 1);
        QVERIFY(other->_queue.isEmpty());
        QVERIFY(storedItems().empty());
        other->dispose();
    }

    // Two windows each queue a move for the same turn. One window sends its own move, which
    // is played, and the other's, which is refused. The other window's next run then says
    // only what it knows: the row left the server's queue in another window.
    void twoRoomsOneMoveSlot()
    {
        const qint64 game = blackGame();
        const std::unique_ptr<MailRoomState> other = secondRoom();
        QVERIFY(other);
        const MailQueueItem mine = sendMove(game, 1, 2, 2);
        _state->_queue = {mine};
        QVERIFY(awaitOutcome(_state->_saveQueueNow()));
        other->_queue = {sendMove(game, 1, 3, 3)};
        QVERIFY(awaitOutcome(other->_saveQueueNow()));
        QCOMPARE(other->_queue.size(), 2);
        QCOMPARE(sendIn(*other).messages,
                 QStringList{u"着手：対局#%1（次郎） は送信できませんでした（相手の手番です。）"_s.arg(game)});
        QVERIFY(storedItems().empty());

        _state->_queue << sendMail(u"花子"_s, 0, u"ごあいさつ"_s);
        QCOMPARE(send().messages, QStringList());
        QCOMPARE(faults().count(u"/api/mail/games/%1/play"_s.arg(game)), 2);
        QCOMPARE(_state->_status, leftElsewhere(1));
        other->dispose();
    }

    // Two equal mails queued on purpose are two rows, each sent once: when the line drops
    // at the second and every save fails, the next start tells the first as sent and the
    // second as unsure, and sends neither until the member presses 送信 again.
    void twoEqualMailsEachGoOnce_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("both taken") << false;
        QTest::newRow("the line drops at the second, the saves fail") << true;
    }
    void twoEqualMailsEachGoOnce()
    {
        QFETCH(bool, dropped);
        StoreSandbox store;
        QVERIFY(store.isValid());
        enterRoom();
        const QString path = u"/api/mail/messages"_s;
        const MailQueueItem first = sendMail(u"花子"_s, 0, u"ごあいさつ"_s);
        const MailQueueItem second = sendMail(u"花子"_s, 0, u"ごあいさつ"_s);
        QVERIFY(storeRows({first, second}));
        comeBack(u"left"_s);
        QCOMPARE(_state->_queue.size(), 2);
        if (!dropped) {
            QCOMPARE(send().messages, QStringList());
            QCOMPARE(faults().count(path), 2);
            QVERIFY(_state->_queue.isEmpty());
            QVERIFY(storedItems().empty());
            return;
        }
        faults().scriptFor("POST", u"/api/mail/queue"_s, gatewayPage(), -1);
        faults().script(path, Fault::late(1'000));
        faults().script(path, Fault::never());
        const auto run = _state->_sendQueued();
        QTRY_COMPARE(faults().count(path), 1);
        _mail.clock->advance(1'000);
        QTRY_COMPARE(faults().count(path), 2);
        _mail.clock->advance(60'000);
        const auto outcome = awaitOutcome(run);
        QVERIFY(outcome && outcome->ok() && outcome->value());
        QCOMPARE(_state->_queue.size(), 1);
        QCOMPARE(serverRows(), 2);
        faults().clear();

        comeBack(u"restarted"_s);
        QCOMPARE(_state->_queue.size(), 2);
        const MailSendReport report = send();
        QCOMPARE(faults().count(path), 2);
        QCOMPARE(report.messages, (QStringList{sentBefore(queueItemLabel(*first)), unsureMail(queueItemLabel(*first))}));
        QCOMPARE(_state->_queue.size(), 1);
        QCOMPARE(send().messages, QStringList());
        QCOMPARE(faults().count(path), 3);
        QVERIFY(_state->_queue.isEmpty());
        QVERIFY(storedItems().empty());
    }

    // A room's save is taken by the service but its answer never comes; another room then
    // saves a row of its own. The first room's run sends its row once, not once as its own
    // and once more as the other room's.
    void aSaveTakenWithoutAnAnswerThenAnotherRoomSaves()
    {
        const std::unique_ptr<MailRoomState> other = secondRoom();
        QVERIFY(other);
        const QString path = u"/api/mail/messages"_s;
        _state->_queue = {sendMail(u"花子"_s, 0, u"一"_s)};
        faults().scriptFor("POST", u"/api/mail/queue"_s, Fault::never());
        const auto saved = _state->_saveQueueNow();
        QTRY_COMPARE(serverRows(), 1);
        _mail.clock->advance(60'000);
        QVERIFY(awaitOutcome(saved));
        other->_queue << sendMail(u"花子"_s, 0, u"二"_s);
        QVERIFY(awaitOutcome(other->_saveQueueNow()));
        QCOMPARE(serverRows(), 2);

        QCOMPARE(send().messages, QStringList());
        QCOMPARE(faults().count(path), 2);
        QVERIFY(_state->_queue.isEmpty());
        QVERIFY(storedItems().empty());
        QCOMPARE(sendIn(*other).messages, QStringList());
        QCOMPARE(faults().count(path), 2);
        other->dispose();
    }

    // A pass taken without an answer stays queued in the room that sent it; in a second
    // window the board hands it back with other lines, and that window saves it. The first
    // room's run takes the row with its new lines for its own request, finds the pass in
    // the game's record once the opponent has moved, and does not play it again.
    void linesRemadeInAnotherRoomOnAnUnansweredPass()
    {
        StoreSandbox store;
        QVERIFY(store.isValid());
        enterRoom();
        const qint64 game = blackGame();
        const QString path = u"/api/mail/games/%1/pass"_s.arg(game);
        const MailQueueItem row = sendMove(game, 1, -1, -1, true);
        _state->_queue = {row};
        _state->_queueDirty();
        _mail.clock->advance(900);
        QTRY_COMPARE(serverRows(), 1);
        QCOMPARE(sendUnanswered(path).messages, QStringList());
        QCOMPARE(_state->_queue.size(), 1);
        const std::unique_ptr<MailRoomState> other = secondRoom();
        QVERIFY(other);
        QCOMPARE(other->_queue.size(), 1);
        MailMoveDraft remade = std::get<MailMoveDraft>(*other->_queue.first());
        remade.anticipation = MailLines{{Pt{4, 5}, Pt{5, 5}}};
        QVERIFY(other->_replaceDraft(other->_queue.first(), queueItem(remade)));
        QVERIFY(awaitOutcome(other->_saveQueueNow()));
        QVERIFY(storedItems().at(0).value("anticipation", Json()).is_array());
        QVERIFY(played(*_mail.them, game, 2, 4, 4));

        QCOMPARE(send().messages, QStringList());
        QCOMPARE(faults().count(path), 1);
        QVERIFY(_state->_queue.isEmpty());
        QCOMPARE(sendIn(*other).messages, QStringList());
        QCOMPARE(faults().count(path), 1);
        const auto view = awaitOutcome(_mail.them->gameView(game, true, 2));
        QVERIFY(view && view->ok());
        QCOMPARE(view->value().snapshot.history.size(), 2);
        other->dispose();
    }

    // A stored queue past its bound: the last row, a pass another copy sent and the service
    // took, waits beyond the first 1,000 with its request in the store. It comes into the
    // queue when the rows before it leave (here dropped by the refresh), is judged by that
    // request and is not played again.
    void aRowFromBeyondTheBound()
    {
        StoreSandbox store;
        QVERIFY(store.isValid());
        enterRoom();
        const qint64 game = blackGame();
        const QString path = u"/api/mail/games/%1/pass"_s.arg(game);
        const MailQueueItem row = sendMove(game, 1, -1, -1, true);
        // Proposals of games that wait for none: the refresh drops them all.
        MailSendQueue rows;
        for (qsizetype i = 0; i < mail_bounds::kQueueItems; ++i)
            rows << endgameRow(100'000 + i);
        rows << row;
        QVERIFY(storeRows(rows));
        QVERIFY(unanswered_as_before::remember(kSendMe, {mailRowFingerprint(*row), 0}));
        QVERIFY(awaitOutcome(_mail.me->pass(game, 1, 5)));
        QVERIFY(played(*_mail.them, game, 2, 4, 4));

        comeBack(u"restarted"_s);
        QCOMPARE(_state->_queue.size(), 1);
        QVERIFY(_state->_queue.first() != row && *_state->_queue.first() == *row);
        QCOMPARE(send().messages, QStringList());
        QCOMPARE(faults().count(path), 1);
        QVERIFY(_state->_queue.isEmpty());
        const auto view = awaitOutcome(_mail.them->gameView(game, true, 2));
        QVERIFY(view && view->ok());
        QCOMPARE(view->value().snapshot.history.size(), 2);
    }

    // When the server's queue cannot be read before a run, nothing goes: the run stops as
    // after a failure of the line, every row kept; the next run sends them.
    void aRunStopsWhenTheQueueCannotBeRead()
    {
        const MailQueueItem mail = sendMail(u"花子"_s, 0, u"一"_s);
        _state->_queue = {mail};
        faults().script(u"/api/mail/queue"_s,
                        Fault::answerWith(502, "<html><body>502 Bad Gateway</body></html>", "text/html"));
        MailSendReport report = send();
        QCOMPARE(report.messages, QStringList());
        QCOMPARE(faults().count(u"/api/mail/messages"_s), 0);
        QCOMPARE(_state->_status, kStopped);
        QVERIFY(_state->_queue == MailSendQueue{mail});
        report = send();
        QCOMPARE(faults().count(u"/api/mail/messages"_s), 1);
        QVERIFY(_state->_queue.isEmpty());
    }

    // A refresh whose answer was read before the run sent the endgame proposal comes late:
    // it does not put the proposal back, so it is not sent a second time.
    void aLateRefreshBringsNoSentProposalBack()
    {
        const qint64 game = proposedGame(true);
        QVERIFY(game);
        QVERIFY(awaitOutcome(_state->_refreshSilent()));
        QCOMPARE(_state->_queue.size(), 1);
        _mail.clock->advance(900);
        const QString pending = u"/api/mail/pending_sends"_s;
        const int asked = faults().count(pending);
        faults().script(pending, Fault::late(5'000));
        const auto late = _state->_refreshSilent();
        QTRY_COMPARE(faults().count(pending), asked + 1);

        QCOMPARE(send().messages, QStringList());
        const QString endgameSend = u"/api/mail/games/%1/endgame_send"_s.arg(game);
        QCOMPARE(faults().count(endgameSend), 1);
        QVERIFY(_state->_queue.isEmpty());
        _mail.clock->advance(5'000);
        QVERIFY(awaitOutcome(late));
        QVERIFY(_state->_queue.isEmpty());
        _mail.clock->advance(900);
        QTRY_VERIFY(storedItems().empty());
    }

    // A refresh whose answer was read before the board queued the game's proposal comes
    // late: the proposal stays queued, and goes at the next run.
    void aLateRefreshDropsNoNewProposal()
    {
        const qint64 game = proposedGame(false);
        QVERIFY(game);
        const QString pending = u"/api/mail/pending_sends"_s;
        const int asked = faults().count(pending);
        faults().script(pending, Fault::late(5'000));
        const auto late = _state->_refreshSilent();
        QTRY_COMPARE(faults().count(pending), asked + 1);
        // What the board does: the proposal confirmed, then handed back to the room.
        const auto confirmed = awaitOutcome(_mail.me->endgame(game, u"confirm"_s, 1));
        QVERIFY(confirmed && confirmed->ok());
        const MailQueueItem row = endgameRow(game);
        _state->_queue << row;
        _state->_queueDirty();
        _mail.clock->advance(5'000);
        QVERIFY(awaitOutcome(late));
        QVERIFY(_state->_queue == MailSendQueue{row});

        QCOMPARE(send().messages, QStringList());
        QCOMPARE(faults().count(u"/api/mail/games/%1/endgame_send"_s.arg(game)), 1);
        QVERIFY(_state->_queue.isEmpty());
    }

    // A refresh that ends while a run sends does not change the queue under the run: the
    // proposal it lists is queued by the run's own refresh at its end, and not sent.
    void aRefreshDuringARunLeavesItsQueue()
    {
        const qint64 game = proposedGame(true);
        QVERIFY(game);
        const MailQueueItem mail = sendMail(u"花子"_s, 0, u"一"_s);
        _state->_queue = {mail};
        const QString pending = u"/api/mail/pending_sends"_s;
        const int asked = faults().count(pending);
        faults().script(pending, Fault::late(5'000));
        const auto refresh = _state->_refreshSilent();
        QTRY_COMPARE(faults().count(pending), asked + 1);
        faults().script(u"/api/mail/messages"_s, Fault::late(10'000));
        const auto run = _state->_sendQueued();
        QTRY_COMPARE(faults().count(u"/api/mail/messages"_s), 1);
        _mail.clock->advance(5'000);
        QVERIFY(awaitOutcome(refresh));
        QVERIFY(_state->_queue == MailSendQueue{mail});
        _mail.clock->advance(5'000);
        const auto report = awaitOutcome(run);
        QVERIFY(report && report->ok() && report->value());
        QCOMPARE(report->value()->messages, QStringList());
        QCOMPARE(faults().count(u"/api/mail/games/%1/endgame_send"_s.arg(game)), 0);
        QCOMPARE(_state->_queue.size(), 1);
        QVERIFY(std::get<MailMoveDraft>(*_state->_queue.first()).endgame);
    }

    // A server whose states leave out the move count: the check counts the record. A black
    // member's row whose request got no readable answer, and which the game does not hold,
    // is sent on the next run, never taken for black's first move.
    void aStateWithoutTheCount_data()
    {
        QTest::addColumn<bool>("pass");
        QTest::newRow("move") << false;
        QTest::newRow("pass") << true;
    }
    void aStateWithoutTheCount()
    {
        QFETCH(bool, pass);
        const qint64 game = blackGame();
        QVERIFY(awaitOutcome(_mail.me->play(game, 1, 2, 2, {}, 5)));
        QVERIFY(awaitOutcome(_mail.them->play(game, 2, 6, 6, {}, 5)));
        _mail.service->mailGames().script().withhold(game, {u"moves"_s});
        const QString games = u"/api/mail/games/%1"_s.arg(game);
        const QString path = games + (pass ? u"/pass"_s : u"/play"_s);
        const auto state = awaitOutcome(_mail.me->snapshot(game, 1));
        QVERIFY(state && state->ok());
        QCOMPARE(state->value().moves, 0);
        QCOMPARE(state->value().history.size(), 2);

        const MailQueueItem row = sendMove(game, 1, 4, 4, pass);
        _state->_queue = {row};
        const int before = faults().count(path);
        faults().script(path, Fault::answerWith(502, "<html><body>502 Bad Gateway</body></html>", "text/html"));
        MailSendReport report = send();
        QCOMPARE(faults().count(path), before + 1);
        QCOMPARE(_state->_status, kStopped);
        QVERIFY(_state->_queue == MailSendQueue{row});

        const qsizetype mark = faults().order().size();
        report = send();
        QCOMPARE(runPaths(mark), (QStringList{games, path}));
        QCOMPARE(report.messages, QStringList());
        QCOMPARE(report.answered, QList<qint64>());
        QVERIFY(_state->_queue.isEmpty());
        const auto view = awaitOutcome(_mail.them->gameView(game, true, 2));
        QVERIFY(view && view->ok());
        QCOMPARE(view->value().snapshot.history.size(), 3);
        QCOMPARE(view->value().snapshot.history.last().color, 1);
    }

    // A mail or a game's message held past the client's limit may have arrived: the member
    // is told, and it goes again only at a press of 送信 after that. In the same room that
    // is the next press; after leaving the room or a restart the next run tells again
    // and keeps the row, and the press after it sends.
    void unansweredMailWaitsForTheMember_data()
    {
        QTest::addColumn<bool>("ofGame");
        QTest::addColumn<QString>("how");
        for (const QString& how : {u"same room"_s, u"left"_s, u"restarted"_s}) {
            QTest::addRow("a mail, %s", qPrintable(how)) << false << how;
            QTest::addRow("a game's message, %s", qPrintable(how)) << true << how;
        }
    }
    void unansweredMailWaitsForTheMember()
    {
        QFETCH(bool, ofGame);
        QFETCH(QString, how);
        StoreSandbox store;
        QVERIFY(store.isValid());
        enterRoom();
        const qint64 game = ofGame ? blackGame() : 0;
        const QString path = ofGame ? u"/api/mail/games/%1/attach_message"_s.arg(game) : u"/api/mail/messages"_s;
        const MailQueueItem mail = sendMail(ofGame ? kSendThem : u"花子"_s, game, u"ごあいさつ"_s);
        const QString told = unsureMail(queueItemLabel(*mail));
        _state->_queue = {mail};
        MailSendReport report = sendUnanswered(path);
        QCOMPARE(report.messages, QStringList{told});
        QCOMPARE(_state->_status, kStopped);
        QVERIFY(_state->_queue == MailSendQueue{mail});

        comeBack(how);
        QCOMPARE(_state->_queue.size(), 1);
        if (how != u"same room"_s) {
            report = send();
            QCOMPARE(report.messages, QStringList{told});
            QCOMPARE(faults().count(path), 1);
            QCOMPARE(_state->_queue.size(), 1);
        }
        report = send();
        QCOMPARE(report.messages, QStringList());
        QCOMPARE(faults().count(path), 2);
        QVERIFY(_state->_queue.isEmpty());
        QVERIFY(mail_unanswered_store::load(kSendMe).isEmpty());
    }

    // A stored row written by another copy of the program, with twelve lines and a line of
    // ten points: loaded with its move and the eight lines a move may carry, shown, sent.
    void aRowWithLongLinesKeepsItsMove()
    {
        const qint64 game = blackGame();
        Json lines = Json::array();
        Json tooLong = Json::array();
        for (int x = 0; x < 9; ++x)
            tooLong.push_back(Json::array({x, 0}));
        tooLong.push_back(Json::array({0, 1}));
        lines.push_back(tooLong);
        for (int i = 0; i < 12; ++i)
            lines.push_back(Json::array({Json::array({i % 9, 5 + 2 * (i / 9)}), Json::array({i % 9, 6 + 2 * (i / 9)})}));
        Json row{{"kind", "move"}, {"game_id", game}, {"color", 1}, {"x", 2}, {"y", 2}, {"seconds", 30},
                 {"opponent", "次郎"}, {"anticipation", lines}};
        QVERIFY(awaitOutcome(_mail.me->queueSave(kSendMe, {row}, mail_game_core::composeToJson({}, 0, {}, {}))));

        _state = std::make_unique<MailRoomState>(_mail.me.get(), kSendMe, u"自由メール対局"_s,
                                                 QStringList{u"ranking"_s, u"friendly"_s, u"free"_s});
        _state->initState();
        QVERIFY(awaitOutcome(_state->startLoading()));
        QCOMPARE(_state->_queue.size(), 1);
        const MailMoveDraft& loaded = std::get<MailMoveDraft>(*_state->_queue.first());
        QCOMPARE(loaded.x, 2);
        QCOMPARE(loaded.y, 2);
        QVERIFY(loaded.anticipation);
        QCOMPARE(loaded.anticipation->size(), 8);
        QCOMPARE(loaded.anticipation->first(), (QList<Pt>{{0, 5}, {0, 6}}));
        QCOMPARE(_state->_status, MailMsg::queueRestored(1));
        _state->_switchBox(MailBoxKind::sent);
        QCOMPARE(_state->_draftList().size(), 1);
        QVERIFY(draftViewText(*_state->_draftList().first()).contains(u"想定図：8本"_s));

        const MailSendReport report = send();
        QCOMPARE(report.messages, QStringList());
        const QString play = u"/api/mail/games/%1/play"_s.arg(game);
        const Json body = faults().last(play)->json();
        QCOMPARE(body.value("x", -1), 2);
        QCOMPARE(body.value("y", -1), 2);
        QCOMPARE(body["anticipation"].size(), 8u);
        QVERIFY(_state->_queue.isEmpty());
        const auto view = awaitOutcome(_mail.them->gameView(game, true, 2));
        QVERIFY(view && view->ok());
        QCOMPARE(view->value().snapshot.history.size(), 1);
    }

    // A transport failure ends the run: the row in hand stays at the head, the mails not
    // yet attached go back to the end, the refused ones kept back after them. The mail in
    // hand may have arrived, and the member is told so.
    void transportFailureStops()
    {
        const qint64 game = blackGame();
        const MailQueueItem attached = sendMail(kSendThem, game, u"添え文"_s);
        const MailQueueItem stuck = sendMail(u"花子"_s, 0, u"止まる"_s);
        const MailQueueItem after = sendMail(u"花子"_s, 0, u"後ろ"_s);
        const MailQueueItem move = sendMove(game, 1, 2, 2);
        _state->_queue = {stuck, move, attached, after};
        faults().script(u"/api/mail/messages"_s, Fault::never());
        const auto run = _state->_sendQueued();
        QTRY_COMPARE(faults().count(u"/api/mail/messages"_s), 1);
        _mail.clock->advance(60'000);
        const auto outcome = awaitOutcome(run);
        QVERIFY(outcome && outcome->ok() && outcome->value());
        QCOMPARE(outcome->value()->messages, QStringList{unsureMail(queueItemLabel(*stuck))});
        QCOMPARE(_state->_status, u"送信失敗：いまサーバーにつながりませんでした。少し時間をおいて、もう一度お試しください。（残り3件）"_s);
        QVERIFY(_state->_queue == (MailSendQueue{stuck, move, after, attached}));
        QCOMPARE(faults().count(u"/api/mail/games/%1/play"_s.arg(game)), 0);
        QVERIFY(!_state->_sending);
    }

    // A move that met the opponent's line is answered at once; the pass that ends play
    // brings the game into negotiation; a finished game is told.
    void answers()
    {
        // 次郎 plays black and expects 太郎 at G7, answering G3.
        const qint64 hit = _mail.service->mailGames().create(kSendThem, kSendMe);
        QVERIFY(awaitOutcome(_mail.them->start(hit, 1)));
        QVERIFY(awaitOutcome(_mail.them->play(hit, 1, 2, 2, {{{6, 6}, {6, 2}}}, 10)));
        QVERIFY(awaitOutcome(_mail.me->start(hit, 2)));
        // 次郎 passed first; 太郎's pass ends play.
        const qint64 passed = _mail.service->mailGames().create(kSendThem, kSendMe);
        QVERIFY(awaitOutcome(_mail.them->start(passed, 1)));
        QVERIFY(awaitOutcome(_mail.them->pass(passed, 1, 5)));
        QVERIFY(awaitOutcome(_mail.me->start(passed, 2)));
        _state->_queue = {sendMove(hit, 2, 6, 6), sendMove(passed, 2, -1, -1, true)};

        const MailSendReport report = send();
        QCOMPARE(report.messages, QStringList());
        QCOMPARE(report.answered, QList<qint64>{hit});
        QCOMPARE(report.negotiation, QList<qint64>{passed});
        QVERIFY(_state->_queue.isEmpty());
    }

    // One run at a time, and none of an empty queue; a mail that reached the office
    // tells where its answer comes from.
    void oneRunAtATime()
    {
        QVERIFY(!awaitOutcome(_state->_sendQueued())->value());
        _state->_queue = {sendMail(u"事務局"_s, 0, u"一"_s)};
        const auto first = _state->_sendQueued();
        QVERIFY(_state->_sending);
        QVERIFY(!awaitOutcome(_state->_sendQueued())->value());
        const auto report = awaitOutcome(first);
        QVERIFY(report && report->ok() && report->value());
        QCOMPARE(report->value()->messages,
                 QStringList{u"事務局へお送りしました（"_s + server_addresses::supportMail() + u" へメールで届きます）。"_s});
        QCOMPARE(faults().count(u"/api/mail/messages"_s), 1);
    }
};

KORVANE_TEST(TestMailRoomSend)
#include "test_mail_room_send.moc"
