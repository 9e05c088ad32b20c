/*
 * Runs the correspondence game's client calls against a local service and checks both directions
 * of the traffic: what goes out on the wire, and how replies, refusals and missing answers come
 * back to the caller. A table of calls drives the wire checks, while longer tests play a game to
 * its settlement and send messages between the two seats. The tests share one fixture holding the
 * service, a client for each seat and a hand-moved clock, and init() makes a new game before each
 * test row. Replies are scripted by path, so a script has to be set before the call it is meant
 * for.
 */
#include "mail_clients_fixture.h"
#include "net/api/kv_relogin.h"
#include "net/mail/mail_anticipation_client.h"
#include "support/await_outcome.h"
#include "support/json_compare.h"
#include "support/test_registry.h"
#include "support/texts.h"

#include <QTest>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kCheckPath = u"/api/mail/anticipation/check"_s;

// Any call as a pending truth value, so one table holds calls of every result type.
template <class T>
Pending<bool> settled(QObject* context, const Pending<T>& pending)
{
    // Only a successful value is replaced by true. A failure has to come through the map
    // unchanged, since requests() compares the status and reason it gets from a refused call.
    return pending.map(context, [](const T&) { return true; });
}

// One row of the request table: the call to make and the request it must produce. The row states
// no HTTP method; requests() derives it from whether the body is empty.
struct CallCase {
    const char* name;
    std::function<Pending<bool>(MailAnticipationClient&, qint64 game)> call;
    const char* suffix;  // after "/api/mail/games/<id>"; a path of its own when it starts with "/api"
    // Written without the leading question mark, as the service records it; empty when the call
    // sends no query.
    const char* query;
    // The exact bytes of the JSON body. An empty body marks a call that must go out as GET, any
    // other one a call that must go out as POST.
    QByteArray body;
};

// Two lines of different length, the second holding just a pass, written as the point (-1, -1).
// Together they show that the nesting and the pass both survive the encoding.
const MailLines kLines{{{3, 3}, {4, 4}}, {{-1, -1}}};
// The wire form of kLines, written out by hand so that the encoder is not checked against itself.
// Change the two together, and keep it free of spaces, because bodies are compared byte by byte.
const QByteArray kLinesJson = "[[[3,3],[4,4]],[[-1,-1]]]";

// Built on the first call and kept for the rest of the run, so the index a data row stores still
// points at the same case when requests() reads it.
const std::vector<CallCase>& callCases()
{
    using C = MailAnticipationClient;
    // Several rows pin down what happens to optional arguments. Empty lines leave out the
    // "anticipation" key. Absent seconds leave out "seconds", while 0 is sent as 0 and resign's -3
    // is raised to 0. A title made of an ordinary and a full-width space counts as no title, yet
    // the leading space of a message body is kept. In a query, the viewer comes before the history
    // flag.
    static const std::vector<CallCase> cases{
        {"snapshot", [](C& c, qint64 g) { return settled(&c, c.snapshot(g, 1)); }, "", "viewer=1", {}},
        {"gameRankLabels", [](C& c, qint64 g) { return settled(&c, c.gameRankLabels(g)); }, "", "", {}},
        {"gameNames", [](C& c, qint64 g) { return settled(&c, c.gameNames(g)); }, "", "", {}},
        {"gameSeat", [](C& c, qint64 g) { return settled(&c, c.gameSeat(g)); }, "", "", {}},
        {"gameView alone", [](C& c, qint64 g) { return settled(&c, c.gameView(g)); }, "", "", {}},
        {"gameView history viewer", [](C& c, qint64 g) { return settled(&c, c.gameView(g, true, 1)); }, "",
         "viewer=1&history=1", {}},
        {"gameView history", [](C& c, qint64 g) { return settled(&c, c.gameView(g, true)); }, "", "history=1", {}},
        {"gameView viewer", [](C& c, qint64 g) { return settled(&c, c.gameView(g, false, 2)); }, "", "viewer=2", {}},
        {"start", [](C& c, qint64 g) { return settled(&c, c.start(g, 1)); }, "/start", "", R"({"color":1})"},
        {"play with lines", [](C& c, qint64 g) { return settled(&c, c.play(g, 1, 2, 3, kLines, 15)); }, "/play", "",
         R"({"color":1,"x":2,"y":3,"seconds":15,"anticipation":)" + kLinesJson + "}"},
        {"play without lines", [](C& c, qint64 g) { return settled(&c, c.play(g, 1, 2, 3, {}, 15)); }, "/play", "",
         R"({"color":1,"x":2,"y":3,"seconds":15})"},
        {"pass with lines", [](C& c, qint64 g) { return settled(&c, c.pass(g, 1, 7, kLines)); }, "/pass", "",
         R"({"color":1,"seconds":7,"anticipation":)" + kLinesJson + "}"},
        {"pass without lines", [](C& c, qint64 g) { return settled(&c, c.pass(g, 1, 7)); }, "/pass", "",
         R"({"color":1,"seconds":7})"},
        {"resign negative seconds", [](C& c, qint64 g) { return settled(&c, c.resign(g, 1, -3)); }, "/resign", "",
         R"({"color":1,"seconds":0})"},
        {"resign without seconds", [](C& c, qint64 g) { return settled(&c, c.resign(g, 1)); }, "/resign", "",
         R"({"color":1})"},
        {"arbitrate with seconds", [](C& c, qint64 g) { return settled(&c, c.arbitrate(g, 1, 12)); }, "/arbitration",
         "", R"({"color":1,"seconds":12})"},
        {"arbitrate without seconds", [](C& c, qint64 g) { return settled(&c, c.arbitrate(g, 1, std::nullopt)); },
         "/arbitration", "", R"({"color":1})"},
        {"reportTimeout", [](C& c, qint64 g) { return settled(&c, c.reportTimeout(g, 1, 0)); }, "/timeout", "",
         R"({"color":1,"seconds":0})"},
        {"endgame with a point",
         [](C& c, qint64 g) { return settled(&c, c.endgame(g, u"toggle_dead"_s, 1, 3, 4, true)); }, "/endgame", "",
         R"({"action":"toggle_dead","color":1,"own":true,"x":3,"y":4})"},
        {"endgame alone", [](C& c, qint64 g) { return settled(&c, c.endgame(g, u"propose"_s, 1)); }, "/endgame", "",
         R"({"action":"propose","color":1})"},
        {"endgameOpen", [](C& c, qint64 g) { return settled(&c, c.endgameOpen(g, 1)); }, "/endgame_open", "",
         R"({"color":1})"},
        {"endgameClose", [](C& c, qint64 g) { return settled(&c, c.endgameClose(g, 1)); }, "/endgame_close", "",
         R"({"color":1})"},
        {"endgameSend", [](C& c, qint64 g) { return settled(&c, c.endgameSend(g, 1)); }, "/endgame_send", "",
         R"({"color":1})"},
        {"playIfHit", [](C& c, qint64 g) { return settled(&c, c.playIfHit(g, 1, 2, 3, 9)); }, "/play_if_hit", "",
         R"({"color":1,"x":2,"y":3,"seconds":9})"},
        {"passIfHit", [](C& c, qint64 g) { return settled(&c, c.passIfHit(g, 1, 9)); }, "/pass_if_hit", "",
         R"({"color":1,"seconds":9})"},
        {"attachMessage blank title",
         [](C& c, qint64 g) { return settled(&c, c.attachMessage(g, 1, u"よろしく"_s, u" 　"_s)); }, "/attach_message",
         "", R"({"color":1,"body":"よろしく"})"},
        {"attachMessage with title",
         [](C& c, qint64 g) { return settled(&c, c.attachMessage(g, 1, u" よろしく"_s, u"ご挨拶"_s)); },
         "/attach_message", "", R"({"color":1,"body":" よろしく","title":"ご挨拶"})"},
        {"checkAnticipation", [](C& c, qint64) { return settled(&c, c.checkAnticipation(kLines)); },
         "/api/mail/anticipation/check", "", R"({"lines":)" + kLinesJson + "}"},
        {"checkAnticipation after a pass", [](C& c, qint64) { return settled(&c, c.checkAnticipation({{{1, 1}}}, true)); },
         "/api/mail/anticipation/check", "", R"({"lines":[[[1,1]]],"root_after_pass":true})"},
    };
    return cases;
}

}  // namespace

class TestMailGameCalls : public QObject {
    Q_OBJECT
private:
    MailClientsFixture _mail;  // taro black, jiro white
    // Id of the game that init() creates; the request paths are built from it, so gamePath() is
    // meaningful only after init().
    qint64 _game = 0;

    // The same object scripts replies for a path and records the requests that arrived there,
    // which is why tests use it both before and after a call.
    FaultScript& faults() { return _mail.service->faults(); }
    QString gamePath(const char* suffix = "") const
    {
        return u"/api/mail/games/%1"_s.arg(_game) + QLatin1String(suffix);
    }
    // Fetches the game as the given colour sees it. With no outcome or a failed one it returns a
    // default snapshot instead of stopping the test, so the caller's own comparison has to notice.
    MailSnapshot stateOf(MailAnticipationClient& client, int colour)
    {
        const auto outcome = awaitOutcome(client.snapshot(_game, colour));
        return outcome && outcome->ok() ? outcome->value() : MailSnapshot();
    }

private slots:
    // Qt Test runs this before each data row as well as before each plain test. If the service
    // does not start, QVERIFY leaves here and no game is created.
    void init()
    {
        QVERIFY(_mail.start(u"taro"_s, u"jiro"_s));
        // No size, komi or kind is given, so the tests below lean on the service's defaults: 9
        // lines, komi 6.5 and the kind "free". Board indexes such as 5 + 9 * 5 depend on that
        // size.
        _game = _mail.service->mailGames().create(u"taro"_s, u"jiro"_s);
    }
    void cleanup()
    {
        _mail.stop();
    }

    // What each operation sends, key order included, and that each passes a refusal on.
    void requests_data()
    {
        // The row carries just an index; the callable and the expected request stay in
        // callCases(), which both functions read.
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < callCases().size(); ++i)
            QTest::newRow(callCases()[i].name) << int(i);
    }
    // Makes the same call twice: first against the service itself to inspect the request, then
    // against a scripted 503 to see the refusal arrive.
    void requests()
    {
        QFETCH(int, index);
        const CallCase& c = callCases()[std::size_t(index)];
        const QString suffix = QLatin1String(c.suffix);
        const QString path = suffix.startsWith(u"/api"_s) ? suffix : gamePath(c.suffix);
        // The outcome is dropped on purpose. Some calls belong to a later stage of a game than
        // this fresh one, and here it matters only what was sent, not whether it was accepted.
        awaitOutcome(c.call(*_mail.me, _game));
        const std::optional<LocalRequest> sent = faults().last(path);
        QVERIFY(sent);
        QCOMPARE(sent->method, c.body.isEmpty() ? QByteArray("GET") : QByteArray("POST"));
        QCOMPARE(sent->query, QLatin1String(c.query));
        QCOMPARE(sent->body, c.body);
        QCOMPARE(sent->header("Authorization"), "Bearer " + _mail.me->token().value_or(QString()).toUtf8());

        // No operation answers a default in place of a failure.
        faults().script(path, Fault::answerWith(503, R"({"ok":false,"reason":"ただいま混み合っています"})"));
        // The scripted reply is set after the first call, so that one was answered by the service.
        // The failure must carry both the 503 and the service's reason, even for calls whose
        // normal result could be empty.
        AWAIT_FAILURE(failure, c.call(*_mail.me, _game));
        QCOMPARE(failure, MailApiException(503, u"ただいま混み合っています"_s));
    }

    // Checks the query builder alone, with no request made. With nothing to ask for it returns an
    // empty string rather than a lone question mark, so it can be appended to a path as it is.
    void gameViewQuery()
    {
        using mail_anticipation_client::mailGameViewQuery;
        QCOMPARE(mailGameViewQuery(false, std::nullopt), QString());
        QCOMPARE(mailGameViewQuery(true, std::nullopt), u"?history=1"_s);
        QCOMPARE(mailGameViewQuery(false, 2), u"?viewer=2"_s);
        QCOMPARE(mailGameViewQuery(true, 1), u"?viewer=1&history=1"_s);
    }

    // A game from its start into the endgame, with the opponent's anticipation meeting one
    // conditional move and not another.
    void aGameThroughTheService()
    {
        MailAnticipationClient& taro = *_mail.me;
        MailAnticipationClient& jiro = *_mail.them;
        {
            // Whether the reply speaks of the reader's colour and which colour it is are separate
            // things: a logged-in member without a seat gets the first without the second, as
            // onlySeatedMembersAct() shows.
            AWAIT_VALUE(seat, jiro.gameSeat(_game));
            QVERIFY(seat.hasReaderColor);
            QCOMPARE(seat.readerColor, 2);
            QCOMPARE(seat.names, (QMap<int, QString>{{1, u"taro"_s}, {2, u"jiro"_s}}));
        }
        QVERIFY(stateOf(taro, 1).awaitingStart);
        {
            // Starting a turn returns the moves that were played automatically while the member
            // was away. Nothing has been played yet, so the list is empty.
            AWAIT_VALUE(revealed, taro.start(_game, 1));
            QVERIFY(revealed.isEmpty());
        }
        QVERIFY(!stateOf(taro, 1).awaitingStart);

        // Black plays C3, expecting G7 (answered by G3) or C7 (answered by G7).
        {
            // Points count from 0, so (2, 2) is C3 and (6, 6) is G7. Within a line the moves
            // alternate, the opponent's expected move first and then the answer to it. The 40
            // seconds sent with the move come off black's main time.
            AWAIT_VALUE(played, taro.play(_game, 1, 2, 2, {{{6, 6}, {6, 2}}, {{2, 6}, {6, 6}}}, 40));
            QVERIFY(!played.hit && !played.result);
            QCOMPARE(played.snapshot->turn, 2);
            QCOMPARE(played.snapshot->clockBlack.main, MailGames::kMainSeconds - 40);
        }
        QVERIFY(stateOf(jiro, 2).awaitingStart);
        {
            // White tries (5, 5), which opens neither of black's lines. A miss commits nothing: it
            // stays white's turn and index 5 + 9 * 5 = 50 is still empty. Black's lines outlive
            // the miss, or the next call could not meet one.
            AWAIT_VALUE(missed, jiro.playIfHit(_game, 2, 5, 5, 10));
            QVERIFY(!missed.committed && !missed.hit && missed.events.isEmpty());
            const MailSnapshot after = stateOf(jiro, 2);
            QCOMPARE(after.turn, 2);
            QCOMPARE(after.board.at(5 + 9 * 5), 0);
        }
        {
            // (6, 6) opens black's first line, so white's move is committed and black's prepared
            // answer (6, 2) follows in the same call. That gives two events, with only the second
            // marked as played automatically, and the turn is white's again.
            AWAIT_VALUE(met, jiro.playIfHit(_game, 2, 6, 6, 10));
            QVERIFY(met.committed && met.hit && !met.result);
            QCOMPARE(met.events.size(), 2);
            QCOMPARE(met.events.at(0).color, 2);
            QVERIFY(!met.events.at(0).autoPlayed);
            QCOMPARE(met.events.at(1).color, 1);
            QCOMPARE(met.events.at(1).x, 6);
            QCOMPARE(met.events.at(1).y, 2);
            QVERIFY(met.events.at(1).autoPlayed);
        }
        {
            // White's start now reveals a single move, black's automatic answer at (6, 2); white's
            // own move is not listed.
            AWAIT_VALUE(revealed, jiro.start(_game, 2));
            QCOMPARE(revealed.size(), 1);
            QCOMPARE(revealed.at(0).x, 6);
        }
        // Three moves stand: C3, G7 and G3. The board is indexed x + 9 * y, so white's G7 is at 6
        // + 54 = 60 and black's G3 at 6 + 18 = 24.
        const MailSnapshot three = stateOf(jiro, 2);
        QCOMPARE(three.turn, 2);
        QCOMPARE(three.moves, 3);
        QCOMPARE(three.board.at(6 + 9 * 6), 2);
        QCOMPARE(three.board.at(6 + 9 * 2), 1);

        // Two passes stop play; the endgame proposal goes out from the mail room.
        {
            AWAIT_VALUE(first, jiro.pass(_game, 2, 5));
            QCOMPARE(first.snapshot->passStreak, 1);
            QCOMPARE(first.snapshot->status, u"playing"_s);
        }
        {
            // The second pass in a row moves the game from "playing" to "negotiation" and brings
            // an endgame state with it, but no result: that has to wait for the agreement below.
            AWAIT_VALUE(second, taro.pass(_game, 1, 5));
            QVERIFY(!second.hit && !second.result);
            QCOMPARE(second.snapshot->status, u"negotiation"_s);
            QVERIFY(second.snapshot->endgame);
            QCOMPARE(second.snapshot->endgame->egState, u"negotiation"_s);
            QCOMPARE(second.snapshot->endgame->scene, u"共同終局案作成"_s);
        }
        {
            AWAIT_VALUE(marked, taro.endgame(_game, u"toggle_dead"_s, 1, 6, 6, true));
            QCOMPARE(marked.snapshot->endgame->dead, QList<int>{6 + 9 * 6});
        }
        {
            // Both sides must propose before the position is calculated. After black alone, only
            // colour 1 is listed as having pressed; white's call then changes the state to
            // "calculated".
            AWAIT_VALUE(black, taro.endgame(_game, u"propose"_s, 1));
            QCOMPARE(black.snapshot->endgame->calcPressed, QList<int>{1});
            AWAIT_VALUE(white, jiro.endgame(_game, u"propose"_s, 2));
            QCOMPARE(white.snapshot->endgame->egState, u"calculated"_s);
        }
        {
            // Confirming does not reach the opponent by itself. It records colour 1 as having a
            // proposal waiting to be sent and leaves the state at "calculated"; endgameSend() then
            // turns it into "proposed" and clears the waiting mark.
            AWAIT_VALUE(confirmed, taro.endgame(_game, u"confirm"_s, 1));
            QCOMPARE(confirmed.snapshot->egMailPending, 1);
            QCOMPARE(confirmed.snapshot->endgame->egState, u"calculated"_s);
        }
        {
            AWAIT_VALUE(sent, taro.endgameSend(_game, 1));
            QVERIFY(sent);
            QCOMPARE(sent->endgame->egState, u"proposed"_s);
            QCOMPARE(sent->endgame->proposer, 1);
            QVERIFY(!sent->egMailPending);
        }
        // Marking G7 dead did not count it as a prisoner. The count is read here, before white
        // admits, so that the 1 found afterwards can be put down to the settlement.
        QCOMPARE(stateOf(jiro, 2).capturesBlack, 0);
        {
            AWAIT_VALUE(admitted, jiro.endgame(_game, u"admit"_s, 2));
            QVERIFY(admitted.result);
            QCOMPARE(admitted.snapshot->status, u"finished"_s);
            // White's dead stone at G7, taken off at the settlement, is black's prisoner,
            // as it is a point of black's score.
            QCOMPARE(admitted.snapshot->capturesBlack, 1);
            QCOMPARE(admitted.snapshot->capturesWhite, 0);
        }

        // The finished game as the mail room shows it.
        AWAIT_VALUE(view, taro.gameView(_game));
        // The five entries are C3, G7, G3, white's pass and black's pass, so index 3 is white's.
        // The automatic answer counts as an ordinary move here, and the steps of the endgame add
        // none.
        QCOMPARE(view.snapshot.history.size(), 5);
        QVERIFY(view.snapshot.history.at(3).isPass() && view.snapshot.history.at(3).color == 2);
        // The whole-number komi drops the half point of 6.5; code that needs the real value has to
        // read komiExact.
        QCOMPARE(view.snapshot.komi, 6);
        KV_COMPARE_JSON(view.snapshot.komiExact, Json(6.5));
        QCOMPARE(view.names.value(1), u"taro"_s);
        QCOMPARE(view.whiteLabel, u"初段"_s);
        QCOMPARE(view.kind, u"free"_s);
        QVERIFY(!view.sTime.isEmpty());
    }

    // A message attached to a game reaches the opponent's inbox, unread and naming the
    // game, and the writer keeps its copy in the sent box, read.
    void messagesGoWithTheGame()
    {
        // The move goes first because it leaves a record row of its own in the opponent's inbox,
        // which the counts below include. The service takes it without a start() beforehand.
        AWAIT_VALUE(played, _mail.me->play(_game, 1, 2, 2, {}, 5));
        Q_UNUSED(played);
        AWAIT_VALUE(sent, _mail.me->attachMessage(_game, 1, u"よろしくお願いします"_s, u"ご挨拶"_s));
        Q_UNUSED(sent);
        const QList<Json> kept = _mail.service->mailGames().attached(_game);
        QCOMPARE(kept.size(), 1);
        KV_COMPARE_JSON(kept.at(0), (Json{{"color", 1}, {"body", "よろしくお願いします"}, {"title", "ご挨拶"}}));

        AWAIT_VALUE(inbox, _mail.them->inboxData(u"jiro"_s));
        // Keeps only messages written by a member, leaving out the record rows that moves produce.
        // Without this filter the size checks would count both kinds.
        const auto personal = [](const MailBoxData& box) {
            QList<MailMessage> found;
            for (const MailMessage& m : box.messages)
                if (m.personal)
                    found << m;
            return found;
        };
        const QList<MailMessage> received = personal(inbox);
        QCOMPARE(received.size(), 1);
        const MailMessage& m = received.first();
        QCOMPARE(m.from, u"taro"_s);
        QCOMPARE(m.to, u"jiro"_s);
        QCOMPARE(m.title, u"ご挨拶"_s);
        QCOMPARE(m.body, u"よろしくお願いします"_s);
        QCOMPARE(m.gameId, _game);
        QCOMPARE(m.kind, u"free"_s);
        QVERIFY(m.unread && !m.hasKifu);
        // Beside it, the record row of the move it went with.
        QCOMPARE(inbox.messages.size(), 2);
        // Both rows are unread: the message and the record of the move.
        QCOMPARE(inbox.unread, 2);

        AWAIT_VALUE(sentBox, _mail.me->sentData(u"taro"_s));
        const QList<MailMessage> copies = personal(sentBox);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(copies.first().title, u"ご挨拶"_s);
        QCOMPARE(copies.first().to, u"jiro"_s);
        QVERIFY(!copies.first().unread);

        // Without a title the mail has none; a message of the other side goes the other way.
        AWAIT_VALUE(again, _mail.them->attachMessage(_game, 2, u"こちらこそ"_s, u" "_s));
        Q_UNUSED(again);
        // Taro's inbox holds just the answer. His own earlier message is in his sent box and must
        // not turn up here as well.
        AWAIT_VALUE(mine, _mail.me->inboxData(u"taro"_s));
        const QList<MailMessage> answered = personal(mine);
        QCOMPARE(answered.size(), 1);
        QCOMPARE(answered.first().from, u"jiro"_s);
        QCOMPARE(answered.first().title, QString());
        QCOMPARE(answered.first().body, u"こちらこそ"_s);
    }

    // Pairs a raw reply with the text the member gets to see. A reason sent with a 404 or 409 is
    // passed on word for word; a 429 without a reason and a 503 without a body fall back to the
    // general unreachable text. With "ok" false at status 200 the word "unknown_op" is not shown,
    // the update text takes its place, and the status stays 200.
    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("404") << 404 << QByteArray(R"({"ok":false,"reason":"対局が見つかりません。"})")
                             << u"対局が見つかりません。"_s;
        QTest::newRow("409") << 409 << QByteArray(R"({"ok":false,"reason":"相手の手番です。"})") << u"相手の手番です。"_s;
        QTest::newRow("429") << 429 << QByteArray(R"({"ok":false})") << kUnreachable;
        QTest::newRow("503") << 503 << QByteArray() << kUnreachable;
        QTest::newRow("ok false at 200") << 200 << QByteArray(R"({"ok":false,"reason":"unknown_op"})") << kUpdate;
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        faults().script(gamePath("/play"), Fault::answerWith(status, reply));
        AWAIT_FAILURE(failure, _mail.me->play(_game, 1, 2, 2, {}, 1));
        QCOMPARE(failure, MailApiException(status, text));
    }

    // The service's own refusals reach the caller with their status and reason.
    void refusalsOfTheService()
    {
        {
            // It is black's turn in a new game, so white's move is refused although jiro does hold
            // that seat. The wrong seat gives 403 instead, as onlySeatedMembersAct() checks.
            AWAIT_FAILURE(failure, _mail.them->play(_game, 2, 2, 2, {}, 1));
            QCOMPARE(failure, MailApiException(409, u"相手の手番です。"_s));
        }
        {
            AWAIT_FAILURE(failure, _mail.me->snapshot(_game + 100, 1));
            QCOMPARE(failure.status, 404);
        }
        {
            // Nine copies of a one-point line are refused as a bad request. The two lines checked
            // next share their first point and are accepted, so a common beginning is no reason
            // for refusal.
            AWAIT_FAILURE(failure, _mail.me->checkAnticipation(MailLines(9, {{1, 1}})));
            QCOMPARE(failure.status, 400);
        }
        AWAIT_VALUE(check, _mail.me->checkAnticipation({{{1, 1}, {2, 2}}, {{1, 1}, {3, 3}, {4, 4}}}));
        QCOMPARE(check.lines, 2);
        // Depth is the number of points in the longest line: the lines have 2 and 3, so the answer
        // is 3.
        QCOMPARE(check.maxDepth, 3);
    }

    // The scripted replies come with status 200 and "ok" true, so a failure can only arise from
    // reading the content: a snapshot lacking most of its fields, no snapshot at all, names keyed
    // by a word instead of a colour number, and an object where the list of revealed moves
    // belongs. Each must end as a decode failure rather than a half-filled result.
    void unreadableRepliesFailTheCall()
    {
        faults().script(gamePath(), Fault::answerWith(200, R"({"ok":true,"snapshot":{"komi":6.5}})"));
        AWAIT_FAILURE(failure, _mail.me->snapshot(_game, 1));
        QCOMPARE(failure.kind, Failure::Kind::decode);
        faults().script(gamePath(), Fault::answerWith(200, R"({"ok":true})"));
        AWAIT_FAILURE(noSnapshot, _mail.me->snapshot(_game, 1));
        QCOMPARE(noSnapshot.kind, Failure::Kind::decode);
        faults().script(gamePath(), Fault::answerWith(200, R"({"ok":true,"names":{"white":"jiro"}})"));
        AWAIT_FAILURE(names, _mail.me->gameNames(_game));
        QCOMPARE(names.kind, Failure::Kind::decode);
        faults().script(gamePath("/start"), Fault::answerWith(200, R"({"ok":true,"revealed":{}})"));
        AWAIT_FAILURE(revealed, _mail.me->start(_game, 1));
        QCOMPARE(revealed.kind, Failure::Kind::decode);
        // A send whose reply carries no state is a send all the same.
        faults().script(gamePath("/endgame_send"), Fault::answerWith(200, R"({"ok":true})"));
        AWAIT_VALUE(sent, _mail.me->endgameSend(_game, 1));
        QVERIFY(!sent);
    }

    // The 401 is scripted for two requests because the client answers the first by renewing its
    // entry and repeating the call. The second refusal ends it: there is no third request, the
    // service's reason gives way to the expired text, and further renewal is halted.
    void expiredEntryAfterTwoRefusals()
    {
        faults().script(gamePath("/resign"), Fault::answerWith(401, R"({"ok":false,"reason":"認証が必要です"})"), 2);
        AWAIT_FAILURE(failure, _mail.me->resign(_game, 1));
        QCOMPARE(failure, MailApiException(401, kExpired));
        QCOMPARE(faults().count(gamePath("/resign")), 2);
        QVERIFY(KvRelogin::halted());
    }

    // The counterpart with a single refusal: the stale token costs one request, the renewed one
    // succeeds, and the caller sees only the snapshot. The count of 2 proves that the repeat took
    // place.
    void expiredTokenRenewsAndRepeats()
    {
        faults().expireToken(*_mail.me->token());
        AWAIT_VALUE(state, _mail.me->snapshot(_game, 1));
        QCOMPARE(state.size, 9);
        QCOMPARE(faults().count(gamePath()), 2);
    }

    void lateAnswers_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("late, within the limit") << true;
        QTest::newRow("never") << false;
    }
    // Finds the call's time limit to the millisecond on the manual clock. At 59,999 ms a reply due
    // at 59,000 has arrived, while an unanswered call is still pending; one more millisecond,
    // 60,000 in all, makes it fail as a timeout.
    void lateAnswers()
    {
        QFETCH(bool, answered);
        faults().script(gamePath("/pass_if_hit"), answered ? Fault::late(59'000) : Fault::never());
        std::optional<Outcome<MailHitCheckResult>> outcome;
        _mail.me->passIfHit(_game, 1, 3).onDone(this, [&](const Outcome<MailHitCheckResult>& o) { outcome = o; });
        // The request must have reached the service before the clock moves, or the advance could
        // pass before the delayed reply is counting.
        QTRY_COMPARE(faults().count(gamePath("/pass_if_hit")), 1);
        _mail.clock->advance(59'999);
        if (answered) {
            QTRY_VERIFY(outcome);
            QVERIFY(outcome->ok());
            // The pass commits nothing, since black has sent no lines that it could meet.
            QVERIFY(!outcome->value().committed);
            return;
        }
        // Real time, not the manual clock: it lets the event loop deliver a timeout that came too
        // early, which the next check would then catch.
        QTest::qWait(20);
        QVERIFY(!outcome);
        _mail.clock->advance(1);
        QTRY_VERIFY(outcome);
        QCOMPARE(outcome->failure().kind, Failure::Kind::timeout);
    }

    void onlySeatedMembersAct()
    {
        // Jiro holds white but asks to play as black, whose turn it is. The refusal is therefore
        // about the seat and not the turn, hence 403 and not 409.
        AWAIT_FAILURE(failure, _mail.them->play(_game, 1, 2, 2, {}, 1));
        QCOMPARE(failure.status, 403);
        MailAnticipationClient stranger(_mail.service->mailBase());
        AWAIT_FAILURE(unknown, stranger.snapshot(_game, 1));
        QCOMPARE(unknown.status, 401);
        // Logging in is enough to read a game, though not to hold a seat in it: the same client
        // that got 401 now gets an answer, with no colour for the reader.
        QVERIFY(mailLogIn(stranger, u"saburo"_s));
        AWAIT_VALUE(seat, stranger.gameSeat(_game));
        QVERIFY(seat.hasReaderColor && !seat.readerColor);
    }
};

KORVANE_TEST(TestMailGameCalls)
#include "test_mail_game_calls.moc"
