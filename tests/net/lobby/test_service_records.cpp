/*
 * Starts a LocalService on the loopback address and drives it with the program's own clients, to
 * check that its lobby, game, correspondence and record sides tell the same story about members,
 * terms, lessons and games. init makes a new clock and service for each row and cleanup drops
 * them. A typical test signs in for a WebSocket token, connects a LobbyClient, waits for a message
 * in LobbyEvents, and then joins the game with a RealtimeClient whose states a LinkProbe collects.
 * Delays on the service's side are passed by advancing the ManualClock; the waits in between only
 * give messages time to arrive.
 */
#include "engine/conds/setup_conds.h"
#include "engine/sgf_reader.h"
#include "localservice/local_service.h"
#include "localservice/game_table.h"
#include "localservice/lesson_api.h"
#include "localservice/lobby_records.h"
#include "localservice/lobby_rooms.h"
#include "localservice/local_ints.h"
#include "localservice/match_terms.h"
#include "localservice/scripted_seat.h"
#include "net/api/api_client.h"
#include "net/api/kv_relogin.h"
#include "net/game/game_panel_rows.h"
#include "net/game/realtime_client.h"
#include "net/lobby/lobby_client.h"
#include "net/lobby/lobby_test_peer.h"
#include "net/mail/mail_anticipation_client.h"
#include "support/await_outcome.h"
#include "support/game_link_rig.h"
#include "support/json_compare.h"
#include "support/local_post.h"
#include "support/test_registry.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"

#include <QTest>

#include <algorithm>
#include <memory>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// A day as the yyyymmdd number the service sends.
qint64 recordsDay(const QDate& day)
{
    // Each part gets its own decimal places: 28 October 2026 is 20260000 + 1000 + 28 = 20261028.
    // Numbers made this way sort as the days do.
    return qint64(day.year()) * 10000 + day.month() * 100 + day.day();
}

// Waits for a pending answer and folds three failures into nullopt: no outcome, an outcome that is
// not ok, and an ok outcome holding no value. Callers therefore need one check before they
// dereference the result, but cannot tell which of the three it was.
template <class T>
std::optional<T> recordsAnswer(const Pending<std::optional<T>>& pending)
{
    const auto outcome = awaitOutcome(pending);
    return outcome && outcome->ok() ? outcome->value() : std::nullopt;
}

// A clock's figures as "main/periods/period seconds/unit seconds".
QString recordsClock(qint64 main, qint64 periods, qint64 period, qint64 unit)
{
    // One text makes four figures comparable in a single QCOMPARE, and a failure prints them all.
    // 2400/3/30/0 is 40 minutes, then three periods of 30 seconds, with no thinking unit.
    return u"%1/%2/%3/%4"_s.arg(main).arg(periods).arg(period).arg(unit);
}

// Gives -1 for a term that is missing or not an integer. No expected clock holds -1, so such a
// term shows up as a mismatch and is not mistaken for a real 0.
qint64 recordsTerm(const Json& conds, const char* key)
{
    const Json* v = kvjson::member(conds, key);
    return v && v->is_number_integer() ? v->get<qint64>() : -1;
}

// The time lines of the game room's 条件 tab.
QString recordsTerms(const GameState& s)
{
    // Labels are matched by their beginning, so 考慮 takes in both 考慮時間 and 考慮回数. The lines keep the
    // order condLines gives them, which makes that order part of what the expected texts fix.
    QStringList lines;
    for (const realtime_game_screen::CondLine& line : realtime_game_screen::condLines(s))
        if (line.label.startsWith(u"対局時間"_s) || line.label.startsWith(u"持ち時間"_s)
            || line.label.startsWith(u"秒読み"_s) || line.label.startsWith(u"考慮"_s))
            lines << line.label + u'=' + line.value;
    return lines.join(u" | "_s);
}

}  // namespace

class TestServiceRecords : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<LocalService> _service;
    // Empty until signIn is called, and replaced by the next call; a test that asks for the
    // standings has to sign in first.
    std::unique_ptr<ApiClient> _api;

    // The member signed in to the general API: its record and WebSocket token.
    std::optional<ApiUser> signIn(const QString& name = u"taro"_s)
    {
        _api = std::make_unique<ApiClient>(_service->generalBase());
        const auto outcome = awaitOutcome(_api->login(name, u"x"_s));
        return outcome && outcome->ok() ? std::optional<ApiUser>(outcome->value()) : std::nullopt;
    }

    // A member signed in and online in `room` of the lobby, with what its line heard.
    struct Online {
        // events is built from a reference to lobby, so lobby has to stay declared before it:
        // members are initialised in order of declaration and destroyed in reverse.
        explicit Online(const QString& url) : lobby(url), events(lobby) {}
        std::optional<ApiUser> user;
        LobbyClient lobby;
        LobbyEvents events;
    };
    // Signs in, connects with the token and waits until the line is online. It returns nullptr if
    // any of these fails, so callers check the pointer before they unpack it. The object lives on
    // the heap because events was built from the lobby beside it: handing over the pointer leaves
    // both where they are.
    std::unique_ptr<Online> signInOnline(qint64 room)
    {
        auto online = std::make_unique<Online>(_service->lobbyUrl());
        online->user = signIn();
        if (!online->user || !online->user->wsToken)
            return nullptr;
        online->lobby.connectWithToken(*online->user->wsToken, room, 0);
        return online->events.waitFor(u"status online"_s) ? std::move(online) : nullptr;
    }

private slots:
    // Qt Test calls this before each row as well as before each plain test, so rows start from a
    // new service. The clock comes first, so that it is in place when the service is built.
    // KvRelogin::end() is static and belongs to no object that cleanup drops, so it is called on
    // both sides of a test.
    void init()
    {
        KvRelogin::end();
        _clock = std::make_unique<ManualClock>();
        _service = std::make_unique<LocalService>();
        QVERIFY(_service->listen(QHostAddress::LocalHost, 0, 0));
    }
    void cleanup()
    {
        // The reverse of the order in init: the client goes before the service it talks to, and
        // the service before the clock it was built under.
        _api.reset();
        _service.reset();
        _clock.reset();
        KvRelogin::end();
    }

    // 階級, 段級位, the days of the fee and the results are one record, whoever shows them:
    // My Page, the lobby's roster and own figures, the correspondence room and its games,
    // the standings.
    void oneRecordOfTheMember_data()
    {
        QTest::addColumn<qint64>("declared");  // 0: none
        QTest::addColumn<QString>("rank");
        QTest::addColumn<QString>("label");
        // 0 skips the declaration and so shows the rank a member has on first signing in. The
        // three rows agree on one scale: 29 plus the 段 (初段 30, 三段 32) and 30 less the 級 (5級 25).
        QTest::newRow("as first seen") << qint64(0) << "30" << "初段";
        QTest::newRow("after declaring 5級") << qint64(25) << "25" << "5級";
        QTest::newRow("after declaring 三段") << qint64(32) << "32" << "三段";
    }
    void oneRecordOfTheMember()
    {
        QFETCH(qint64, declared);
        QFETCH(QString, rank);
        QFETCH(QString, label);
        const std::optional<ApiUser> user = signIn();
        QVERIFY(user && user->wsToken);
        const QString token = *user->wsToken;
        LobbyClient line(_service->lobbyUrl());
        line.openForMember();
        if (declared != 0)
            QVERIFY(recordsAnswer(line.declareRank(token, declared)));

        const std::optional<KvMemberInfo> myPage = recordsAnswer(line.memberInfo(token));
        QVERIFY(myPage);
        LobbyClient lobby(_service->lobbyUrl());
        LobbyEvents events(lobby);
        lobby.connectWithToken(token, 0, 0);
        QVERIFY(events.waitFor(u"selfInfo"_s));
        std::optional<LobbyPlayer> own;
        // selfInfo has come by now, and the roster is expected to be there with it. The uid is
        // text in the roster and a number in the API's record, so one is converted for the
        // comparison.
        for (const LobbyPlayer& p : events.roster)
            if (p.uid == QString::number(user->id))
                own = p;
        QVERIFY(own);
        MailAnticipationClient mail(_service->mailBase());
        AWAIT_VALUE(mailMember, mail.login(u"taro"_s, u"x"_s));
        AWAIT_VALUE(mailGame, mail.gameView(_service->mailGames().create(u"taro"_s, u"花子"_s)));
        AWAIT_VALUE(standings, _api->standings());
        std::optional<StandingRow> standing;
        for (const StandingRow& row : standings)
            if (row.userId == user->id)
                standing = row;
        QVERIFY(standing);

        QCOMPARE(myPage->rankText(), rank);
        QCOMPARE(own->shownKaikyuText(), rank);
        QCOMPARE(QString::number(mailMember.rank), rank);
        QCOMPARE(myPage->rankLabel, label);
        QCOMPARE(own->rankLabel, label);
        QCOMPARE(mailMember.rankLabel, label);
        QCOMPARE(mailGame.blackLabel, label);
        // The mail room's own 階級 and 段級位 come from the member's profile in its boxes.
        AWAIT_VALUE(box, mail.inboxData(mailMember.nickname));
        QCOMPARE(box.profiles.value(mailMember.nickname).kaikyuText(), rank);
        QCOMPARE(box.profiles.value(mailMember.nickname).rankLabel, label);

        // feeDays is dereferenced three lines on, so its presence is checked here. The day the fee
        // runs out is that many days after the clock's today, not after the system's date.
        QVERIFY(myPage->feeDays && !myPage->feeLapsed);
        QCOMPARE(events.self->feeDays, myPage->feeDays);
        QCOMPARE(mailMember.feeDays, myPage->feeDays);
        QCOMPARE(myPage->feeExpired, recordsDay(_clock->now().date().addDays(*myPage->feeDays)));

        // The one correspondence game made above is still open, so the total of wins equals the
        // real-time wins here; mailResultsCountInTheTotals shows the two parting.
        QCOMPARE(events.self->win, standing->wins);
        QCOMPARE(events.self->lose, standing->losses);
        QCOMPARE(events.self->jigo, standing->draws);
        QCOMPARE(events.self->totalWin, standing->wins);
    }

    // A finished correspondence game counts in the lobby's totals as the mail room counts
    // it, and leaves the real-time figures and the standings as they were.
    void mailResultsCountInTheTotals_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QList<qint64>>("added");  // total wins, losses, draws
        // The ending is seen from taro's side: hanako's resignation adds a win, taro's own a loss,
        // and a game sent for a ruling adds nothing, not even a draw.
        QTest::newRow("the opponent resigns") << u"theirs"_s << QList<qint64>{1, 0, 0};
        QTest::newRow("the member resigns") << u"mine"_s << QList<qint64>{0, 1, 0};
        QTest::newRow("held for a ruling") << u"held"_s << QList<qint64>{0, 0, 0};
    }
    void mailResultsCountInTheTotals()
    {
        QFETCH(QString, ending);
        QFETCH(QList<qint64>, added);
        const std::optional<ApiUser> user = signIn();
        QVERIFY(user && user->wsToken);
        MailAnticipationClient taro(_service->mailBase());
        MailAnticipationClient hanako(_service->mailBase());
        AWAIT_VALUE(me, taro.login(u"taro"_s, u"x"_s));
        AWAIT_VALUE(them, hanako.login(u"花子"_s, u"x"_s));
        const qint64 game = _service->mailGames().create(me.nickname, them.nickname);
        // Reads the member's own figures over a new connection at each call. The service sends
        // selfInfo after a client connects, so connecting afresh after the game is what gives the
        // later figures; the client and its events are gone when the lambda returns, and the
        // figures are copied out.
        const auto selfInfo = [&]() -> std::optional<LobbySelfInfo> {
            LobbyClient lobby(_service->lobbyUrl());
            LobbyEvents events(lobby);
            lobby.connectWithToken(*user->wsToken, 0, 0);
            if (!events.waitFor(u"selfInfo"_s))
                return std::nullopt;
            return events.self;
        };
        const std::optional<LobbySelfInfo> before = selfInfo();
        QVERIFY(before);
        if (ending == u"theirs") {
            AWAIT_VALUE(played, taro.play(game, 1, 2, 2, {}, 5));
            Q_UNUSED(played);
            AWAIT_VALUE(resigned, hanako.resign(game, 2));
            QVERIFY(resigned.result);
        } else if (ending == u"mine") {
            AWAIT_VALUE(resigned, taro.resign(game, 1));
            QVERIFY(resigned.result);
        } else {
            AWAIT_VALUE(held, taro.arbitrate(game, 1, std::nullopt));
            QVERIFY(held.result);
        }
        const std::optional<LobbySelfInfo> after = selfInfo();
        QVERIFY(after);
        QCOMPARE(after->totalWin, before->totalWin + added[0]);
        QCOMPARE(after->totalLose, before->totalLose + added[1]);
        QCOMPARE(after->totalJigo, before->totalJigo + added[2]);
        QCOMPARE(after->win, before->win);
        QCOMPARE(after->lose, before->lose);
        QCOMPARE(after->jigo, before->jigo);
        AWAIT_VALUE(standings, _api->standings());
        for (const StandingRow& row : standings)
            if (row.userId == user->id)
                QCOMPARE(row.wins, after->win);
    }

    // The dates of the paid period and of a withdrawal are the clock's days, never past ones.
    void datesComeFromTheClock_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<qint64>("withdrawal");  // the day an application made today gets
        // The expected day is the last of the month after today's: 28 October gives 30 November,
        // 15 December runs over into 31 January 2027, and 31 January 2028 gives 29 February, as
        // that year has a leap day and the month no 31st.
        QTest::newRow("late October") << QDate(2026, 10, 28) << qint64(20261130);
        QTest::newRow("mid December") << QDate(2026, 12, 15) << qint64(20270131);
        QTest::newRow("the end of January of a leap year") << QDate(2028, 1, 31) << qint64(20280229);
    }
    void datesComeFromTheClock()
    {
        QFETCH(QDate, today);
        QFETCH(qint64, withdrawal);
        // Made before signIn, so that whatever the service dates during the test falls on the
        // row's day. As a local object it is gone before cleanup drops the clock from init, which
        // keeps the two nested.
        ManualClock dated(QDateTime(today, QTime(9, 5)));
        const std::optional<ApiUser> user = signIn();
        QVERIFY(user && user->wsToken);
        const QString token = *user->wsToken;
        LobbyClient line(_service->lobbyUrl());
        line.openForMember();

        const std::optional<KvMemberInfo> myPage = recordsAnswer(line.memberInfo(token));
        QVERIFY(myPage);
        QCOMPARE(myPage->feeExpired, recordsDay(today.addDays(*myPage->feeDays)));
        const std::optional<KvWithdraw> open = recordsAnswer(line.withdrawState(token));
        QVERIFY(open && !open->requested);
        QCOMPARE(open->wouldPlan, withdrawal);

        const std::optional<Json> applied = recordsAnswer(line.withdrawApply(token, u"x"_s, QString()));
        QVERIFY(applied && (*applied)["ok"] == true);
        QCOMPARE((*applied)["planned"].get<qint64>(), withdrawal);
        QCOMPARE((*applied)["applied"].get<qint64>(), recordsDay(today));
        // A day later the application keeps its days.
        dated.advance(24 * 3600 * 1000);
        // For the row of 31 January 2028 the clock now says 1 February. Worked out anew, the plan
        // would move to the end of March; it stays 20280229, because both days were fixed when the
        // application was made.
        const std::optional<KvWithdraw> requested = recordsAnswer(line.withdrawState(token));
        QVERIFY(requested && requested->requested);
        QCOMPARE(requested->applied, recordsDay(today));
        QCOMPARE(requested->planned, withdrawal);
    }

    // The game runs in its room under the terms its offer showed, adjustments included, and
    // its 条件 tab shows them beside the clock. The kids room plays five seconds a move whatever
    // the players ask.
    void offeredTermsArePlayed_data()
    {
        QTest::addColumn<qint64>("room");
        QTest::addColumn<QByteArray>("conds");   // empty: the lobby's defaults
        QTest::addColumn<QByteArray>("adjust");  // empty: none
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("terms");
        // 40 minutes are 2400 seconds. The last figure is the thinking unit, 0 outside the NHK
        // method; the tab's lines follow the method too, so the NHK row further down has 考慮時間 and
        // no 持ち時間.
        QTest::newRow("the lobby's defaults") << qint64(0) << QByteArray() << QByteArray() << "2400/3/30/0"
                                              << "対局時間=持ち時間方式 | 持ち時間=40分 | 秒読み=30秒 | 考慮回数=03回";
        // Only the size is sent, so the rest are defaults filled in by the service: the main time
        // drops to 10 minutes (600 s) for 9 lines, and the periods stay as in the row above.
        QTest::newRow("nine lines, nothing else said")
            << qint64(0) << QByteArray(R"({"size":9})") << QByteArray() << "600/3/30/0"
            << "対局時間=持ち時間方式 | 持ち時間=10分 | 秒読み=30秒 | 考慮回数=03回";
        QTest::newRow("adjusted to 30 minutes")
            << qint64(0) << QByteArray() << QByteArray(R"({"main_time":1800})") << "1800/3/30/0"
            << "対局時間=持ち時間方式 | 持ち時間=30分 | 秒読み=30秒 | 考慮回数=03回";
        // The request calls the period nhk_byoyomi, while the offer is read under byoyomi.
        // think_number takes the place of the periods and think_time that of the unit, which gives
        // 0/5/20/60: no main time, 5 units of 60 s, 20 s a move.
        QTest::newRow("NHK") << qint64(0)
                             << QByteArray(R"({"time_method":"nhk","nhk_byoyomi":20,"think_time":60,"think_number":5})")
                             << QByteArray() << "0/5/20/60"
                             << "対局時間=ＮＨＫ方式 | 秒読み=20秒 | 考慮時間=60秒 | 考慮回数=05回";
        QTest::newRow("kids room") << qint64(3) << QByteArray() << QByteArray() << "0/1/5/0"
                                   << "対局時間=持ち時間方式 | 持ち時間=なし | 秒読み=5秒 | 考慮回数=01回";
        // The room wins over the request: the method itself goes back from NHK to 持ち時間方式, and none
        // of the asked figures is left in the clock.
        QTest::newRow("kids room, NHK asked")
            << qint64(3) << QByteArray(R"({"time_method":"nhk","nhk_byoyomi":20,"think_time":60,"think_number":5})")
            << QByteArray() << "0/1/5/0" << "対局時間=持ち時間方式 | 持ち時間=なし | 秒読み=5秒 | 考慮回数=01回";
        QTest::newRow("kids room, adjusted to 30 minutes")
            << qint64(3) << QByteArray() << QByteArray(R"({"main_time":1800,"byoyomi":60})") << "0/1/5/0"
            << "対局時間=持ち時間方式 | 持ち時間=なし | 秒読み=5秒 | 考慮回数=01回";
    }
    void offeredTermsArePlayed()
    {
        QFETCH(qint64, room);
        QFETCH(QByteArray, conds);
        QFETCH(QByteArray, adjust);
        QFETCH(QString, clock);
        QFETCH(QString, terms);
        _service->offerScriptedOpponent(true);
        const std::unique_ptr<Online> online = signInOnline(room);
        QVERIFY(online);
        auto& [user, lobby, events] = *online;

        lobby.seek(conds.isEmpty() ? setup_screen::defaultSetupConds() : kvjson::parse(QByteArrayView(conds)));
        QVERIFY(events.waitFor(u"offer"_s));
        const MatchOffer offer = events.offers.first();
        Json shown = *offer.conds;
        if (!adjust.isEmpty()) {
            const Json change = kvjson::parse(QByteArrayView(adjust));
            lobby.adjustOffer(offer.oid, change);
            QVERIFY(events.waitFor(u"offerUpdates"_s));
            shown = *events.offerUpdates.last().conds;
        }
        // What the offer dialog shows.
        const bool nhk = offer.timeMethod == u"nhk"_s;
        // The method is read from the offer and not from the request. For the kids room with NHK
        // asked the offer has to say another method: otherwise think_number would be read in place
        // of byoyomi_periods and the figures would not come to 0/1/5/0.
        QCOMPARE(recordsClock(nhk ? 0 : recordsTerm(shown, "main_time"),
                              recordsTerm(shown, nhk ? "think_number" : "byoyomi_periods"),
                              recordsTerm(shown, "byoyomi"), nhk ? recordsTerm(shown, "think_time") : 0),
                 clock);

        lobby.confirm(offer.oid);
        // The scripted opponent's confirmation waits on the clock and not on real time, so without
        // this step the match would not come about and the wait below would run out.
        _clock->advance(LobbyRooms::kScriptedConfirmMs);
        QVERIFY(events.waitFor(u"matched"_s));
        RealtimeClient board(_service->gameUrl());
        LinkProbe probe(board);
        board.connect(events.matches.first().game, 1, user->name, *user->wsToken);
        QVERIFY(waitUntil([&] { return !probe.states.isEmpty(); }));
        const GameState& game = probe.states.last();
        // Main time and periods are held per side, the period and the unit once for the game; so
        // the clock is put together for each side to show that both have the offered terms.
        QCOMPARE(recordsClock(game.blackMain, game.blackPeriods, game.periodSec, game.extraSec), clock);
        QCOMPARE(recordsClock(game.whiteMain, game.whitePeriods, game.periodSec, game.extraSec), clock);
        QCOMPARE(recordsTerms(game), terms);
        QCOMPARE(game.size, int(offer.size));
        QCOMPARE(game.room, std::optional<int>(int(room)));
        // The players as their records hold them.
        QCOMPARE(game.blackPlayer->rank, 30);
        QCOMPARE(game.blackPlayer->rankLabel, u"初段"_s);
    }

    // A challenge to a resident who is free to play is taken by the scripted opponent in
    // the resident's name and rank; anyone else the member hears refused at once.
    void challengesToResidents_data()
    {
        QTest::addColumn<qint64>("room");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("scripted");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("played");
        QTest::newRow("online resident") << qint64(0) << u"online"_s << true << u"r0-77"_s << true;
        QTest::newRow("seeking resident") << qint64(2) << u"seeking"_s << true << u"r0-77"_s << true;
        // Each refused row differs from the first in one thing: the status, the uid or the missing
        // scripted opponent. The refusal has the same text for all of them.
        QTest::newRow("resident at a game") << qint64(0) << u"in_game"_s << true << u"r0-77"_s << false;
        QTest::newRow("resident away") << qint64(0) << u"away"_s << true << u"r0-77"_s << false;
        QTest::newRow("nobody of that id") << qint64(0) << u"online"_s << true << u"r0-78"_s << false;
        QTest::newRow("no scripted opponent") << qint64(0) << u"online"_s << false << u"r0-77"_s << false;
    }
    void challengesToResidents()
    {
        QFETCH(qint64, room);
        QFETCH(QString, status);
        QFETCH(bool, scripted);
        QFETCH(QString, uid);
        QFETCH(bool, played);
        _service->offerScriptedOpponent(scripted);
        // The resident is put into the lobby's own list before the member comes online. Its name
        // and rank are the ones expected later on the offer and at the board, so both can be
        // compared with what was put in.
        Json resident = Json::object();
        resident["uid"] = "r0-77";
        resident["name"] = "常連";
        resident["rank_label"] = "三段";
        resident["kaikyu"] = 32;
        resident["status"] = kvjson::fromQString(status);
        _service->lobby().residents().addMember(room, resident);
        const std::unique_ptr<Online> online = signInOnline(room);
        QVERIFY(online);
        auto& [user, lobby, events] = *online;

        lobby.challenge(uid, kvjson::parse(QByteArrayView(R"({"size":9})")));
        if (!played) {
            QVERIFY(events.waitFor(u"errors お相手は、いま対局のお申し込みをお受けになれません。"_s));
            QVERIFY(events.offers.isEmpty());
            return;
        }
        QVERIFY(events.waitFor(u"offer"_s));
        const MatchOffer offer = events.offers.first();
        QCOMPARE(offer.opponent, u"r0-77"_s);
        QCOMPARE(offer.opponentName, u"常連"_s);
        QCOMPARE(offer.opponentRankLabel, u"三段"_s);
        QCOMPARE(offer.yourColor, 1);
        QCOMPARE(offer.size, 9);
        lobby.confirm(offer.oid);
        _clock->advance(LobbyRooms::kScriptedConfirmMs);
        QVERIFY(events.waitFor(u"matched"_s));
        const MatchInfo match = events.matches.first();
        QCOMPARE(match.opponentName, u"常連"_s);
        QCOMPARE(match.room, std::optional<qint64>(room));
        RealtimeClient board(_service->gameUrl());
        LinkProbe probe(board);
        board.connect(match.game, 1, user->name, *user->wsToken);
        QVERIFY(waitUntil([&] { return !probe.states.isEmpty(); }));
        // A reference into the probe's list, good only until the list grows. It is therefore used
        // before the next wait, and later checks ask for states.last() again; the other tests that
        // name a state do the same.
        const GameState& game = probe.states.last();
        QCOMPARE(game.whitePlayer->name, u"常連"_s);
        QCOMPARE(game.whitePlayer->rank, 32);
        QCOMPARE(game.whitePlayer->rankLabel, u"三段"_s);
        QCOMPARE(game.size, 9);

        // No lesson: nobody's side is a teacher's, and no time can be bought.
        QCOMPARE(game.lessonPro(), std::nullopt);
        // The opponent is ready; the member starts the game.
        QCOMPARE(game.status, u"pregame"_s);
        board.sendStartGame();
        QVERIFY(waitUntil([&] { return probe.states.last().status == u"playing"_s; }));
        // The game is in play, so what stands in the way is that it is no lesson. The refusal
        // arrives as a successful call with ok false inside, which is why extended is checked
        // first and its text afterwards.
        const std::optional<Json> extended = recordsAnswer(lobby.lessonExtend(match.game));
        QVERIFY(extended);
        QCOMPARE(kvjson::dump(*extended),
                 std::string(R"({"ok":false,"error":"持時間の追加は、指導対局の受講者の方だけができます。"})"));
    }

    // A lesson keeps to what its application paid for and to the two ranks: the pupil's
    // main time is the minutes paid (nothing in the offer raises it; the paid ＋10分 does),
    // the teacher's clock has no limit, and the handicap and komi are the table's for the
    // ranks less the reduction the pupil's conditions ask for. A walk-in books its place
    // as the game is made, and the game's end marks the booking played.
    void aLessonKeepsToWhatWasPaid_data()
    {
        QTest::addColumn<QByteArray>("lesson");  // MINE and OTHER: the member's and another's reservation
        QTest::addColumn<int>("size");
        QTest::addColumn<qint64>("handiDown");  // in the pupil's conditions
        QTest::addColumn<bool>("card");
        QTest::addColumn<int>("main");  // 0: refused with `refusal`
        QTest::addColumn<int>("stones");
        QTest::addColumn<double>("komi");
        // The price is the slot's base fee, its fee for each ten minutes and, if asked for, the
        // fee for commentary: 1650 + 6 × 330 = 3630 for 60 minutes, 1650 + 3 × 330 + 550 = 3190
        // for 30 with commentary, 1650 + 4 × 330 = 2970 for 40.
        QTest::addColumn<qint64>("price");
        QTest::addColumn<QString>("refusal");
        // 九段 teaches 初段, 8 ranks apart: three stones and komi 6 on 19 lines, two on 9.
        QTest::newRow("walk-in of 60 minutes") << QByteArray(R"({"kind":"walkin","minutes":60,"with_comment":false})")
                                               << 19 << qint64(0) << true << 3600 << 3 << 6.0 << qint64(3630) << QString();
        QTest::newRow("walk-in of 30 minutes with commentary on 9 lines")
            << QByteArray(R"({"kind":"walkin","minutes":30,"with_comment":true})") << 9 << qint64(0) << true << 1800 << 2
            << 6.0 << qint64(3190) << QString();
        // No minutes are sent: they come from the booking, whose 40 minutes make 2400 seconds of
        // main time, and the amount stays the one it was booked at.
        QTest::newRow("today's reservation of 40 minutes") << QByteArray(R"({"kind":"reserve","reserve_id":MINE})") << 19
                                                           << qint64(0) << true << 2400 << 3 << 6.0 << qint64(2970)
                                                           << QString();
        // Three stones less one leave two, and with the reduction the komi goes from 6 to 0. The
        // price does not change with it.
        QTest::newRow("a stone less, as the conditions ask")
            << QByteArray(R"({"kind":"walkin","minutes":60,"with_comment":false})") << 19 << qint64(1) << true << 3600 << 2
            << 0.0 << qint64(3630) << QString();
        QTest::newRow("another's reservation") << QByteArray(R"({"kind":"reserve","reserve_id":OTHER})") << 19 << qint64(0)
                                               << true << 0 << 0 << 0.0 << qint64(0)
                                               << u"本日のこの先生とのご予約が見つかりません。"_s;
        QTest::newRow("longer than the slot") << QByteArray(R"({"kind":"walkin","minutes":90,"with_comment":false})")
                                              << 19 << qint64(0) << true << 0 << 0 << 0.0 << qint64(0)
                                              << u"お時間をお選びください（最大60分）。"_s;
        QTest::newRow("no card") << QByteArray(R"({"kind":"walkin","minutes":30,"with_comment":false})") << 19
                                 << qint64(0) << false << 0 << 0 << 0.0 << qint64(0)
                                 << u"その場の指導対局は、クレジットのみでございます。カードをご登録のうえ、お申し込みください。"_s;
    }
    void aLessonKeepsToWhatWasPaid()
    {
        QFETCH(QByteArray, lesson);
        QFETCH(int, size);
        QFETCH(qint64, handiDown);
        QFETCH(bool, card);
        QFETCH(int, main);
        QFETCH(int, stones);
        QFETCH(double, komi);
        QFETCH(qint64, price);
        QFETCH(QString, refusal);
        _service->offerScriptedOpponent(true);
        LessonBook& book = _service->lessons().book();
        const qint64 teacher = book.addResidentTeacher(u"星野"_s, u"九段"_s, LessonBook::Terms{});
        LessonBook::Slot slot;
        slot.pro = teacher;
        slot.date = LessonBook::today();
        slot.time = u"19:00"_s;
        // Of three places two are taken, by the two reservations, which leaves one for a walk-in.
        // placesToday gives the pair of places and free places: (3, 1) now, (3, 0) once a walk-in
        // has its booking.
        slot.capacity = 3;
        slot.used = 2;  // the two reservations below
        slot.minutes = 60;
        slot.feeBase = 1650;
        slot.feePer10 = 330;
        slot.feeComment = 550;
        const qint64 slotId = book.addSlot(slot);
        const std::unique_ptr<Online> online = signInOnline(LessonApi::kLessonRoom);
        QVERIFY(online);
        auto& [user, lobby, events] = *online;
        _service->lobby().accounts().setCardRegistered(user->id, card);
        book.user(user->id, user->name).memberHandiDown = handiDown;
        LessonBook::Reserve mine;
        mine.slot = slotId;
        mine.member = user->id;
        mine.minutes = 40;
        mine.amount = 2970;
        const qint64 mineId = book.addReserve(mine);
        // Another member's booking, alike but for the member: the refusal in its row therefore
        // rests on whose it is, not on the day or the teacher.
        LessonBook::Reserve other = mine;
        other.member = user->id + 1;
        const qint64 otherId = book.addReserve(other);
        const bool walkin = lesson.contains("walkin");

        // MINE and OTHER are bare words, so the text is no JSON until the ids have been put in;
        // they exist only once the reservations have been added.
        const QString application =
            QString::fromUtf8(lesson).replace(u"MINE"_s, QString::number(mineId)).replace(u"OTHER"_s, QString::number(otherId));
        lobby.challenge(QString::number(teacher), Json{{"size", size}}, kvjson::parse(application));
        if (main == 0) {
            QVERIFY(events.waitFor(u"errors "_s + refusal));
            QVERIFY(events.offers.isEmpty());
            // A refused application must not use up a place: the slot still has the one that was
            // free.
            QCOMPARE(book.placesToday(teacher), std::pair(qint64(3), qint64(1)));
            return;
        }
        QVERIFY(events.waitFor(u"offer"_s));
        const MatchOffer offer = events.offers.first();
        KV_COMPARE_JSON((*offer.conds)["main_time"], Json(main));
        KV_COMPARE_JSON((*offer.conds)["lesson_pro"], Json("white"));
        KV_COMPARE_JSON((*offer.conds)["handicap"], Json(stones));
        KV_COMPARE_JSON((*offer.conds)["komi"], Json(komi));
        QCOMPARE(offer.handicap, stones);
        // Nothing but the reduction may change: the time is capped at what was paid.
        QVERIFY(!offer.canAdjust);
        KV_COMPARE_JSON(*offer.limits, Json::parse(u"{\"main_time\":[%1,%1]}"_s.arg(main).toStdString()));
        QVERIFY(offer.handiDownOk);
        // The reduction stops one short of the full stones: two of the three on 19 lines, one of
        // the two on 9. It is counted from the table's stones, so it is still 2 where the
        // conditions have already taken one away.
        QCOMPARE(offer.handiDownMax, size == 19 ? 2 : 1);
        // Twenty minutes more than was paid for. The update comes back with the paid time, and
        // with confirmReset false, as the terms are still those that were shown.
        lobby.adjustOffer(offer.oid, Json{{"main_time", main + 1200}});
        QVERIFY(events.waitFor(u"offerUpdates"_s));
        KV_COMPARE_JSON((*events.offerUpdates.last().conds)["main_time"], Json(main));
        QVERIFY(!events.offerUpdates.last().confirmReset);
        lobby.confirm(offer.oid);
        _clock->advance(LobbyRooms::kScriptedConfirmMs);
        QVERIFY(events.waitFor(u"matched"_s));
        const QString gameId = events.matches.first().game;

        // The walk-in took a place of the slot, booked on the spot at the price shown.
        QCOMPARE(book.placesToday(teacher), std::pair(qint64(3), qint64(walkin ? 0 : 1)));
        // A reservation keeps its id, but a walk-in's booking was made by the service and has to
        // be looked for. The member also owns the reservation added above, so source 2, the mark
        // of a walk-in's booking, tells the two apart.
        qint64 bookingId = walkin ? 0 : mineId;
        for (const auto& [id, r] : book.allReserves())
            if (walkin && r.member == user->id && r.source == 2)
                bookingId = id;
        QVERIFY(book.reserve(bookingId));
        // A reference and not a copy: the check after ＋10分 reads the same booking again through it
        // and has to see the new minutes and amount.
        const LessonBook::Reserve& booked = *book.reserve(bookingId);
        // Status 2 belongs to a booking whose lesson is under way here; after the game's end the
        // same field is 3.
        QCOMPARE(std::tuple(booked.status, booked.amount, booked.minutes), std::tuple(qint64(2), price, qint64(main / 60)));
        // While its lesson is played the booking is neither moved nor taken to a second game.
        QVERIFY(!book.cancellable(booked));
        lobby.challenge(QString::number(teacher), Json{{"size", size}},
                        Json{{"kind", "reserve"}, {"reserve_id", bookingId}});
        QVERIFY(events.waitFor(u"errors このご予約の指導対局は、もう始まっております。"_s));
        QCOMPARE(events.offers.size(), 1);

        RealtimeClient board(_service->gameUrl());
        LinkProbe probe(board);
        board.connect(gameId, 1, user->name, *user->wsToken);
        QVERIFY(waitUntil([&] { return !probe.states.isEmpty(); }));
        const GameState& game = probe.states.last();
        QCOMPARE(game.blackMain, main);
        // Black is the pupil and has the paid minutes; white, the teacher, has no limit, which
        // shows in a flag of its own and not in a main time.
        QVERIFY(!game.blackUnlimited);
        QVERIFY(game.whiteUnlimited);
        QCOMPARE(game.handicap, stones);
        KV_COMPARE_JSON(game.komi, Json(qint64(komi)));  // the state writes a whole komi as such
        QCOMPARE(game.lessonPro(), std::optional<QString>(u"white"_s));

        // ＋10分: ten minutes more on the pupil's clock at the slot's fee, on its booking.
        board.sendStartGame();
        QVERIFY(waitUntil([&] { return probe.states.last().status == u"playing"_s; }));
        const std::optional<Json> extended = recordsAnswer(lobby.lessonExtend(gameId));
        QVERIFY(extended);
        QCOMPARE(kvjson::dump(*extended),
                 std::string(R"({"ok":true,"minutes":10,"amount":330,)"
                             R"("message":"持時間を10分追加しました。お代 330円 をご登録のカードから頂戴いたします。"})"));
        // Ten minutes are 600 seconds on the clock and, in the booking, 10 minutes and 330 more:
        // from 60 minutes at 3630 to 70 at 3960. The state reaches the board as a message, so it
        // is waited for.
        QVERIFY(waitUntil([&] { return probe.states.last().blackMain == main + 600; }));
        QCOMPARE(std::pair(booked.minutes, booked.amount), std::pair(qint64(main / 60 + 10), price + 330));

        // The lesson played, its booking is spent.
        board.sendResign(0, 0);
        QVERIFY(waitUntil([&] { return probe.states.last().status == u"finished"_s; }));
        QCOMPARE(book.reserve(bookingId)->status, qint64(3));
        QCOMPARE(book.slot(slotId)->done, qint64(1));
    }

    // A lesson's offer changes only by the pupil's reduction, and only as far as the stones
    // go; a reduced lesson plays without komi.
    void aLessonOfferTakesOnlyTheReduction()
    {
        _service->offerScriptedOpponent(true);
        LessonBook& book = _service->lessons().book();
        const qint64 teacher = book.addResidentTeacher(u"星野"_s, u"九段"_s, LessonBook::Terms{});
        LessonBook::Slot slot;
        slot.pro = teacher;
        slot.date = LessonBook::today();
        slot.time = u"19:00"_s;
        slot.capacity = 2;
        book.addSlot(slot);
        const std::unique_ptr<Online> online = signInOnline(LessonApi::kLessonRoom);
        QVERIFY(online);
        auto& [user, lobby, events] = *online;
        _service->lobby().accounts().setCardRegistered(user->id, true);
        lobby.challenge(QString::number(teacher), Json{{"size", 19}},
                        kvjson::parse(QByteArrayView(R"({"kind":"walkin","minutes":30,"with_comment":false})")));
        QVERIFY(events.waitFor(u"offer"_s));
        const qint64 oid = events.offers.first().oid;
        // Dumping the value keeps its JSON form, so 0 and 0.0 stay different: the stones are
        // integers, the komi is a real. It reads the latest update, so it is of use only after one
        // has come.
        const auto shown = [&](const char* key) { return kvjson::dump((*events.offerUpdates.last().conds)[key]); };
        lobby.adjustOffer(oid, Json{{"handi_down", 2}});
        QVERIFY(spinUntil([&] { return events.offerUpdates.size() == 1; }));
        // Three stones less two would leave one, and a single stone is given as handicap 0. The
        // terms have changed, so confirmReset is true; in the loop below, where they come back
        // unchanged, it is false.
        QVERIFY(events.offerUpdates.last().confirmReset);
        QCOMPARE(shown("handicap") + ' ' + shown("komi") + ' ' + shown("handi_down"), std::string("0 0.0 2"));
        // Beyond the stones, or anything else, the agreed terms come back unchanged.
        for (const Json& change : {Json{{"handi_down", 3}}, Json{{"komi", 6.5}}, Json{{"handicap", 0}}}) {
            // A change that is not taken is answered by an update as well. Waiting for one more
            // than before makes sure that the values read are from the answer to this change and
            // not from the one before it.
            const qsizetype before = events.offerUpdates.size();
            lobby.adjustOffer(oid, change);
            QVERIFY(spinUntil([&] { return events.offerUpdates.size() == before + 1; }));
            QVERIFY(!events.offerUpdates.last().confirmReset);
            QCOMPARE(shown("handicap") + ' ' + shown("komi") + ' ' + shown("main_time"), std::string("0 0.0 1800"));
        }
        // Setting the reduction to 0 is a change within bounds, and brings back the table's three
        // stones and komi 6. This is the fifth update: one for the first reduction, three from the
        // loop and this one. With no reduction the key itself is gone from the terms.
        lobby.adjustOffer(oid, Json{{"handi_down", 0}});
        QVERIFY(spinUntil([&] { return events.offerUpdates.size() == 5; }));
        QCOMPARE(shown("handicap") + ' ' + shown("komi"), std::string("3 6.0"));
        QVERIFY(!kvjson::member(*events.offerUpdates.last().conds, "handi_down"));
    }

    // A seat kept for an event: its game is named at once, in the lesson room as a lesson
    // seat; at the seating time it is made as a seat of the member against the opponent,
    // a resident of the room or else the scripted opponent, and it waits for its fixed
    // start before 開始 can be pressed. What cannot be kept is refused.
    void seatsKeptForEvents_data()
    {
        QTest::addColumn<qint64>("room");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("ready");
        QTest::addColumn<QString>("opponent");
        QTest::addColumn<qint64>("gameRoom");
        // Without a room in the request the game goes to the room the member is in; the row below
        // shows that a room in the request comes first.
        QTest::newRow("own room") << qint64(1) << QByteArray(R"({"member":"taro"})") << u"seatReady"_s
                                  << u"練習相手"_s << qint64(1);
        QTest::newRow("another room") << qint64(0) << QByteArray(R"({"member":"taro","room":2,"seat_sec":30,"start_sec":60})")
                                      << u"seatReady"_s << u"練習相手"_s << qint64(2);
        QTest::newRow("a lesson") << LessonApi::kLessonRoom << QByteArray(R"({"member":"taro","opponent":"r6-1"})")
                                  << u"lessonSeatReady"_s << u"星野 光"_s << LessonApi::kLessonRoom;
        // The rows with an empty ready are refusals. In the first the member named is not in the
        // lobby, as only taro signs in; in the others the opponent is away or unknown, while
        // without an opponent in the request the scripted one would be taken.
        QTest::newRow("member offline") << qint64(1) << QByteArray(R"({"member":"hanako"})") << QString() << QString()
                                        << qint64(0);
        QTest::newRow("resident away") << qint64(1) << QByteArray(R"({"member":"taro","opponent":"r6-2"})")
                                       << QString() << QString() << qint64(0);
        QTest::newRow("no one of that id") << qint64(1) << QByteArray(R"({"member":"taro","opponent":"r9"})")
                                           << QString() << QString() << qint64(0);
    }
    void seatsKeptForEvents()
    {
        QFETCH(qint64, room);
        QFETCH(QByteArray, request);
        QFETCH(QString, ready);
        QFETCH(QString, opponent);
        QFETCH(qint64, gameRoom);
        _service->offerScriptedOpponent(true);
        // Both residents are there in each row, so that the request alone decides which is asked
        // for. status is a C string here, hence the string_view in the comparison: == between two
        // C strings would compare addresses.
        for (const auto& [uid, status] : {std::pair{"r6-1", "online"}, std::pair{"r6-2", "away"}}) {
            Json resident = Json::object();
            resident["uid"] = uid;
            resident["name"] = status == std::string_view("online") ? "星野 光" : "不在";
            resident["klass"] = 33;
            resident["status"] = status;
            _service->lobby().residents().addMember(room, resident);
        }
        const std::unique_ptr<Online> online = signInOnline(room);
        QVERIFY(online);
        auto& [user, lobby, events] = *online;
        events.take();

        const auto [status, body] = postLocal(_service->generalBase() + u"/local/event_seat"_s, request);
        if (ready.isEmpty()) {
            QCOMPARE(status, 400);
            QCOMPARE(kvjson::stringOr(kvjson::parse(QByteArrayView(body)), "error"),
                     u"その会員はロビーにいないか、お相手が対局できません。"_s);
            // Five seconds is the seating time a request without seat_sec gets, so a seat kept in
            // spite of the refusal would show up by now. The short real wait gives its messages
            // time to arrive before the log is searched for them.
            _clock->advance(5000);
            QTest::qWait(100);
            QVERIFY(!std::ranges::any_of(events.log, [](const QString& line) {
                return line.startsWith(u"seatReady"_s) || line.startsWith(u"lessonSeatReady"_s)
                    || line.startsWith(u"matched"_s);
            }));
            return;
        }
        QCOMPARE(status, 200);
        const QString game = kvjson::stringOr(kvjson::parse(QByteArrayView(body)), "game");
        QVERIFY(!game.isEmpty());
        QVERIFY(events.waitFor(ready + u' ' + game));

        // Nobody is seated before the seating time.
        const Json asked = kvjson::parse(QByteArrayView(request));
        // The default of 5 seconds and the range stand for those of the service and have to agree
        // with them. With seat_sec 30 the clock goes to 29999 ms, where no match may be there, and
        // one millisecond more brings it.
        const qint64 seatMs = localInt(asked, "seat_sec", 5, 0, 3600) * 1000;
        _clock->advance(seatMs - 1);
        QTest::qWait(100);
        QVERIFY(events.matches.isEmpty());
        _clock->advance(1);
        QVERIFY(events.waitFor(u"matched "_s + game));
        const MatchInfo match = events.matches.first();
        QVERIFY(match.eventSeat);
        QCOMPARE(match.yourColor, 1);
        QCOMPARE(match.opponentName, opponent);
        QCOMPARE(match.room, std::optional<qint64>(gameRoom));

        RealtimeClient board(_service->gameUrl());
        LinkProbe probe(board);
        board.connect(match.game, 1, user->name, *user->wsToken);
        QVERIFY(waitUntil([&] { return !probe.states.isEmpty(); }));
        const GameState& state = probe.states.last();
        QCOMPARE(state.blackPlayer->name, user->name);
        QCOMPARE(state.whitePlayer->name, opponent);
        QCOMPARE(state.lessonPro(), gameRoom == LessonApi::kLessonRoom ? std::optional<QString>(u"white"_s) : std::nullopt);

        // 開始 waits for the fixed start; then the opponent presses it at once, and the
        // member's press starts play.
        const int startSec = int(localInt(asked, "start_sec", 300, 0, 3600));
        QCOMPARE(state.status, u"pregame"_s);
        QVERIFY(state.hasLate);
        // The whole of start_sec is left, because no clock time has passed since the seating: the
        // fixed start counts from the seating and not from the request. The row with 60 shows 60,
        // a request without the key 300.
        QCOMPARE(state.lateStartRemain, std::optional<int>(startSec));
        QCOMPARE(state.startEnabled, std::optional<bool>(false));
        // Pressed too early, the button gives an error; the press is not kept either, as the list
        // after the fixed start holds side 2 alone.
        board.sendStartGame();
        QVERIFY(waitUntil([&] { return probe.errors.contains(u"定刻になりましたら、［開始］が押せるようになります。"_s); }));
        _clock->advance(qint64(startSec) * 1000);
        QVERIFY(waitUntil([&] { return probe.states.last().startPressed == QList<int>{2}; }));
        QCOMPARE(probe.states.last().startEnabled, std::optional<bool>(true));
        QCOMPARE(probe.states.last().startRemain, std::optional<int>(GameTable::kStartLimitSec));
        board.sendStartGame();
        QVERIFY(waitUntil([&] { return probe.states.last().status == u"playing"_s; }));

        // The seat's room lists its game.
        events.take();
        lobby.requestGames(gameRoom);
        QVERIFY(events.waitFor(u"games"_s));
        QVERIFY(std::ranges::any_of(events.gameList, [&](const OngoingGame& g) { return QString::number(g.game) == game; }));
    }

    // An event seat whose opponent comes late: 開始 stays closed, the game begins by itself
    // after the grace and waits, and the opponent, come 90 s after play began, is charged
    // three times the 30 s past the allowance.
    void aLateOpponentKeepsTheEventGameWaiting()
    {
        _service->offerScriptedOpponent(true);
        const std::unique_ptr<Online> online = signInOnline(1);
        QVERIFY(online);
        auto& [user, lobby, events] = *online;
        // The seat comes after 1 s, the fixed start 10 s after that, and the opponent 150 s after
        // the fixed start. The clock steps below follow these: 1000, 10'000, the grace, then
        // 90'000.
        const auto [status, body] =
            postLocal(_service->generalBase() + u"/local/event_seat"_s,
                      R"({"member":"taro","seat_sec":1,"start_sec":10,"opponent_late_sec":150})");
        QCOMPARE(status, 200);
        _clock->advance(1000);
        QVERIFY(waitUntil([&] { return !events.matches.isEmpty(); }));
        RealtimeClient board(_service->gameUrl());
        LinkProbe probe(board);
        board.connect(events.matches.first().game, 1, user->name, *user->wsToken);
        QVERIFY(waitUntil([&] { return !probe.states.isEmpty(); }));
        QVERIFY(probe.states.last().whitePresence->notArrived);

        // The fixed time passes without white, and play begins after the grace.
        _clock->advance(10'000);
        QVERIFY(waitUntil([&] { return probe.states.last().startWhy.has_value(); }));
        QCOMPARE(probe.states.last().startEnabled, std::optional<bool>(false));
        // The steps fix the grace at 60 s: the opponent is due 150 s after the fixed start and
        // comes 90 s after play began.
        _clock->advance(GameTable::kEventGraceSec * 1000);
        QVERIFY(waitUntil([&] { return probe.states.last().status == u"playing"_s; }));
        QVERIFY(probe.states.last().lateWaiting);
        // Kept before the opponent comes, as the charge is a difference: lateMain repeats it while
        // white is awaited, and afterwards white's main time has to be lower by three times 30 s,
        // that is by 90.
        const int whiteMain = probe.states.last().whiteMain;
        QCOMPARE(probe.states.last().whitePresence->lateMain, std::optional<int>(whiteMain));

        // 150 s after the fixed start the opponent comes.
        _clock->advance(90'000);
        QVERIFY(waitUntil([&] { return !probe.states.last().lateWaiting; }));
        QVERIFY(!probe.states.last().whitePresence->notArrived);
        QCOMPARE(probe.states.last().whiteMain, whiteMain - GameTable::kLateMult * 30);
    }

    // A member who gives lessons shows its places in the lesson room's roster as the
    // resident teachers do: 定員 the boards of its open slots of today (two of two boards
    // here), 空数 the places left in them, "―" once today's slots are closed; elsewhere it
    // is a member like any other.
    void aTeachersPlacesInTheRoster_data()
    {
        QTest::addColumn<qint64>("room");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("pro");
        QTest::addColumn<qint64>("capacity");
        QTest::addColumn<qint64>("free");
        // Two slots of two boards make four places, all free. -1 in free stands for ―, and in both
        // columns for a member not shown as a teacher.
        QTest::newRow("lesson room, slots open") << LessonApi::kLessonRoom << false << true << qint64(4) << qint64(4);
        QTest::newRow("lesson room, slots closed") << LessonApi::kLessonRoom << true << true << qint64(0) << qint64(-1);
        QTest::newRow("another room") << qint64(2) << false << false << qint64(-1) << qint64(-1);
    }
    void aTeachersPlacesInTheRoster()
    {
        QFETCH(qint64, room);
        QFETCH(bool, closed);
        QFETCH(bool, pro);
        QFETCH(qint64, capacity);
        QFETCH(qint64, free);
        const std::optional<ApiUser> teacher = signIn(u"先生"_s);
        QVERIFY(teacher && teacher->wsToken);
        // The slots are set by the teacher's id, which is known after the sign-in, and before the
        // line connects; so this test connects by itself and does not use signInOnline, which
        // would do both in one go.
        _service->lessons().setTodaySlots(teacher->id, 2, 0, false);
        if (closed)
            _service->lessons().book().closeToday(teacher->id);
        LobbyClient lobby(_service->lobbyUrl());
        LobbyEvents events(lobby);
        lobby.connectWithToken(*teacher->wsToken, room, 0);
        QVERIFY(events.waitFor(u"status online"_s));
        // What came on joining is dropped, so the wait is met by the answer to requestList.
        events.take();
        lobby.requestList();
        QVERIFY(events.waitFor(u"players"_s));
        const auto row = std::find_if(events.roster.cbegin(), events.roster.cend(),
                                      [](const LobbyPlayer& p) { return p.name == u"先生"_s; });
        QVERIFY(row != events.roster.cend());
        QCOMPARE(row->pro, pro);
        QCOMPARE(row->capacity, capacity);
        QCOMPARE(row->free, free);
        // A lesson application names the teacher by its uid read as a number.
        QCOMPARE(row->uid.toLongLong(), teacher->id);
    }

    // A run's game ids begin above its base, whichever way a game is made, so that a
    // client that remembers the games it saved never meets one of an earlier run's ids.
    void gameIdsBeginAboveTheBase()
    {
        // Set before a game is made. The three makers of games count from different points above
        // the base: the game server from 1001, the correspondence room from 1 and the lobby's
        // matches from 20001, so their ids start apart.
        _service->setGameIdBase(500'000);
        QCOMPARE(_service->games().createGame(GameSetup()), u"501001"_s);
        QCOMPARE(_service->mailGames().create(u"太郎"_s, u"花子"_s), 500'001);

        _service->offerScriptedOpponent(true);
        const std::unique_ptr<Online> online = signInOnline(0);
        QVERIFY(online);
        auto& [user, lobby, events] = *online;
        lobby.seek(setup_screen::defaultSetupConds());
        QVERIFY(events.waitFor(u"offer"_s));
        // The id is settled with the offer, as a number; the match brings the same id as text, and
        // under that text the game server has its table.
        QCOMPARE(events.offers.first().game, 520'001);
        lobby.confirm(events.offers.first().oid);
        _clock->advance(LobbyRooms::kScriptedConfirmMs);
        QVERIFY(events.waitFor(u"matched"_s));
        QCOMPARE(events.matches.first().game, u"520001"_s);
        QVERIFY(_service->games().table(u"520001"_s));
    }

    // A game's row in the games list is what the game server holds of it: a 9-line game
    // made outside the lobby, its moves and watchers; once it has ended (and counted in
    // the players' results) it is listed finished for a while and then no more.
    void gamesListTheirOwnFigures()
    {
        const std::optional<ApiUser> user = signIn();
        QVERIFY(user && user->wsToken);
        // Copies taken before the game, so that the wins and losses at the end can be compared
        // with those of the start.
        const MemberBook::Member taro = *_service->members().member(user->id);
        const MemberBook::Member hanako = _service->members().enter(u"花子"_s);
        const MemberBook::Member watcher = _service->members().enter(u"観戦者"_s);
        GameSetup setup;
        setup.size = 9;
        match_terms::seat(setup, _service->members(), taro.id, hanako.id);
        const QString id = _service->games().createGame(setup);
        _service->lobby().adoptGame(id, taro, hanako);
        ScriptedSeat black(_service->games(), id, 1);
        ScriptedSeat white(_service->games(), id, 2);
        // The seats answer with something that counts as false when a move is taken, hence the
        // negations. && runs them from left to right and stops at the first refusal, so the moves
        // are in turn: black, white, black.
        QVERIFY(!black.play(2, 2) && !white.play(6, 6) && !black.play(4, 4));
        RealtimeClient watching(_service->gameUrl());
        LinkProbe probe(watching);
        // Side 0 is a watcher. It has a token of its own, and is waited for until online, since
        // the list is to count it in observers.
        watching.connect(id, 0, watcher.name, _service->members().issue(watcher, MemberBook::TokenKind::ws));
        QVERIFY(waitUntil([&] { return probe.statuses.contains(u"online"_s); }));

        LobbyClient lobby(_service->lobbyUrl());
        LobbyEvents events(lobby);
        lobby.connectWithToken(*user->wsToken, 0, 0);
        QVERIFY(events.waitFor(u"status online"_s));
        // Asks for the list anew at each call and picks out the row by the game's id. take() comes
        // first, or the wait would be met by the list of an earlier call.
        const auto row = [&]() -> std::optional<OngoingGame> {
            events.take();
            lobby.requestGames();
            if (!events.waitFor(u"games"_s))
                return std::nullopt;
            for (const OngoingGame& g : events.gameList)
                if (QString::number(g.game) == id)
                    return g;
            return std::nullopt;
        };
        std::optional<OngoingGame> listed = row();
        QVERIFY(listed);
        QCOMPARE(listed->size, 9);
        QCOMPARE(listed->moves, std::optional<qint64>(3));
        QCOMPARE(listed->observers, 1);
        QCOMPARE(listed->blackRank, u"初段"_s);
        QVERIFY(!listed->finished);

        QVERIFY(!white.resign());
        listed = row();
        QVERIFY(listed && listed->finished);
        QCOMPARE(listed->moves, std::optional<qint64>(3));
        // The result goes into both records.
        QCOMPARE(_service->members().member(taro.id)->wins, taro.wins + 1);
        QCOMPARE(_service->members().member(hanako.id)->losses, hanako.losses + 1);
        // The row stays until the clock is kEndedListedMs past the end: one millisecond before, it
        // is still there, and at the mark it is gone.
        _clock->advance(LobbyRooms::kEndedListedMs - 1);
        QVERIFY(row());
        _clock->advance(1);
        QVERIFY(!row());
    }

    // A game that ends is a record at once: the record search finds it under either
    // player's name and the day it ended, and its record replays the moves, the
    // handicap stones, the result and the terms it was played under.
    void endedGamesAreRecords_data()
    {
        QTest::addColumn<int>("handicap");
        QTest::addColumn<QString>("timeMethod");
        QTest::addColumn<bool>("resign");  // else black's line stays lost
        QTest::addColumn<QString>("re");
        QTest::addColumn<QString>("reason");
        // re and reason give the same end in two forms: the record's own result text and the word
        // the search row carries. Black's lost line is white's win, W+F.
        QTest::newRow("even, resigned") << 0 << "mochi" << true << "B+R" << "resign";
        QTest::newRow("three stones, thinking units, lost by line") << 3 << "nhk" << false << "W+F" << "disconnect";
    }
    void endedGamesAreRecords()
    {
        QFETCH(int, handicap);
        QFETCH(QString, timeMethod);
        QFETCH(bool, resign);
        QFETCH(QString, re);
        QFETCH(QString, reason);
        // Fixes the end of the game at 16 December 2026, 21:05, which comes back as the row's date
        // and is later than that of the stored records.
        ManualClock dated(QDateTime(QDate(2026, 12, 16), QTime(21, 5)));
        const std::optional<ApiUser> user = signIn();
        QVERIFY(user && user->wsToken);
        const MemberBook::Member taro = *_service->members().member(user->id);
        const MemberBook::Member hanako = _service->members().enter(u"花子"_s);
        GameSetup setup;
        setup.size = 9;
        setup.handicap = handicap;
        setup.timeMethod = timeMethod;
        setup.periods = 5;
        setup.periodSec = 20;
        setup.extraSec = 60;
        setup.room = 2;
        match_terms::seat(setup, _service->members(), taro.id, hanako.id);
        const QString id = _service->games().createGame(setup);
        ScriptedSeat black(_service->games(), id, 1);
        ScriptedSeat white(_service->games(), id, 2);
        // With handicap stones white moves first, so black's opening move is made in the even game
        // only. This is why the record has four moves there and three with stones.
        if (handicap == 0)
            QVERIFY(!black.play(2, 2));
        QVERIFY(!white.play(1, 7) && !black.play(7, 1) && !white.pass());
        if (resign)
            QVERIFY(!white.resign());
        else
            QVERIFY(_service->games().loseByLine(id, 1));
        // The game is over: nothing more may be kept of it.
        QVERIFY(!_service->games().loseByLine(id, 2));

        LobbyClient lobby(_service->lobbyUrl());
        LobbyEvents events(lobby);
        lobby.connectWithToken(*user->wsToken, 0, 0);
        QVERIFY(events.waitFor(u"status online"_s));
        // hanako played white, yet name1 finds the game: a name is looked for on both sides. Only
        // the start is given, so the day is bounded from below; the later search from the 17th
        // shows that the 16th is then left out.
        lobby_client::KifuSearchParams query;
        query.name1 = u"花子"_s;
        query.start = u"2026-12-16"_s;
        lobby.kifuSearch(query);
        QVERIFY(events.waitFor(u"kifuResults"_s));
        QCOMPARE(events.search->count, 1);
        const KifuEntry found = events.search->results.first();
        QCOMPARE(found.gid, std::optional<QString>(id));
        QCOMPARE(found.kind, u"正規"_s);
        QCOMPARE(found.when, u"2026-12-16 21:05"_s);
        QCOMPARE(found.black + u" 対 "_s + found.white, taro.name + u" 対 花子"_s);
        QCOMPARE(found.bRankLabel, u"初段"_s);
        QCOMPARE(found.room, qint64(2));
        QCOMPARE(found.gobansize, qint64(9));
        QCOMPARE(found.resultReason, reason);
        // The setup's names change on the way: periodSec is byoyomi, extraSec think_time and
        // periods think_number. Under mochi the last two are left out, though the setup holds
        // them.
        QCOMPARE(found.conds(), std::optional<Json>(timeMethod == u"nhk"_s
                                                        ? Json{{"time_method", "nhk"},
                                                               {"byoyomi", 20},
                                                               {"think_time", 60},
                                                               {"think_number", 5}}
                                                        : Json{{"time_method", "mochi"}, {"byoyomi", 20}}));
        // The search row only says that there is a record; its moves are fetched with kifuView
        // below.
        QVERIFY(found.hasSgf && found.sgf.isEmpty());

        lobby.kifuView(found, std::nullopt, std::nullopt, *user->wsToken);
        QVERIFY(events.waitFor(u"kifuViewResults entry"_s));
        const SgfGame record = SgfReader::parse(events.view->entry->sgf);
        QCOMPARE(record.size, 9);
        QCOMPARE(record.black, std::optional<QString>(taro.name));
        QCOMPARE(record.white, std::optional<QString>(u"花子"_s));
        QCOMPARE(record.reText, std::optional<QString>(re));
        QCOMPARE(record.moves.size(), handicap == 0 ? 4 : 3);
        // White's pass is a move with -1 for both coordinates; the resignation or lost line is not
        // among the moves, but in the result.
        QCOMPARE(record.moves.last(), (SgfMove{2, -1, -1}));
        // An even game may have no list of set stones at all, hence the empty default; 1 is black,
        // so the count is that of the handicap stones.
        const QList<int> stones = record.setupStones.value_or(QList<int>());
        QCOMPARE(stones.count(1), handicap);
        // The AI knows the record's board as the record search does.
        QCOMPARE(_service->lobby().records().boardOf(id)->value("ab", Json::array()).size(), size_t(handicap));
        // Stored records are still found after it, and another day finds it no more.
        query.name1 = taro.name;
        query.start = u"2026-12-17"_s;
        events.take();
        lobby.kifuSearch(query);
        QVERIFY(events.waitFor(u"kifuResults"_s));
        QCOMPARE(events.search->count, 0);
        query = {};
        events.take();
        lobby.kifuSearch(query);
        QVERIFY(events.waitFor(u"kifuResults"_s));
        // Six stored records and the one that just ended. An empty query sets no bounds, and
        // take() before it keeps the last answer from being read again.
        QCOMPARE(events.search->count, 7);
        QCOMPARE(events.search->results.first().gid, std::optional<QString>(id));
    }

    // A correspondence game that ends is a record too, in the room of its kind, with its
    // moves, its result and the terms agreed.
    void endedCorrespondenceGamesAreRecords_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("terms");
        QTest::addColumn<qint64>("room");
        QTest::addColumn<QByteArray>("conds");
        // The kind decides the room, 7 for ranking and 8 for free games. The record's conditions
        // leave out main_time, while the units of the second row come back whole.
        QTest::newRow("ranking, main time") << "ranking" << QByteArray(R"({"main_time":86400,"byoyomi":3600})")
                                            << qint64(7) << QByteArray(R"({"time_method":"mochi","byoyomi":3600})");
        QTest::newRow("free, thinking units")
            << "free" << QByteArray(R"({"time_method":"nhk","byoyomi":60,"think_time":600,"think_number":3})")
            << qint64(8)
            << QByteArray(R"({"time_method":"nhk","byoyomi":60,"think_time":600,"think_number":3})");
    }
    void endedCorrespondenceGamesAreRecords()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, terms);
        QFETCH(qint64, room);
        QFETCH(QByteArray, conds);
        ManualClock dated(QDateTime(QDate(2026, 12, 16), QTime(21, 5)));
        const std::optional<ApiUser> user = signIn();
        QVERIFY(user && user->wsToken);
        MailAnticipationClient black(_service->mailBase());
        MailAnticipationClient white(_service->mailBase());
        AWAIT_VALUE(taro, black.login(u"taro"_s, u"x"_s));
        AWAIT_VALUE(hanako, white.login(u"花子"_s, u"x"_s));
        const qint64 game =
            _service->mailGames().create(taro.nickname, hanako.nickname, 9, 6.5, kind, kvjson::parse(QByteArrayView(terms)));
        AWAIT_VALUE(played, black.play(game, 1, 2, 2, {}, 5));
        Q_UNUSED(played);
        AWAIT_VALUE(resigned, white.resign(game, 2));
        QVERIFY(resigned.result);

        LobbyClient lobby(_service->lobbyUrl());
        LobbyEvents events(lobby);
        lobby.connectWithToken(*user->wsToken, 0, 0);
        QVERIFY(events.waitFor(u"status online"_s));
        lobby_client::KifuSearchParams query;
        query.name2 = hanako.nickname;
        lobby.kifuSearch(query);
        QVERIFY(events.waitFor(u"kifuResults"_s));
        QCOMPARE(events.search->count, 1);
        const KifuEntry found = events.search->results.first();
        QCOMPARE(found.gid, std::optional<QString>(QString::number(game)));
        QCOMPARE(found.room, room);
        QCOMPARE(found.when, u"2026-12-16 21:05"_s);
        QCOMPARE(found.black + u" 対 "_s + found.white, taro.nickname + u" 対 "_s + hanako.nickname);
        QCOMPARE(found.wRankLabel, u"初段"_s);
        QCOMPARE(found.conds(), std::optional<Json>(kvjson::parse(QByteArrayView(conds))));
        // A correspondence member's search finds the correspondence records only: this one
        // and the stored one of ルカノランキング戦.
        lobby_client::KifuSearchParams mailScope;
        mailScope.mailScope = true;
        events.take();
        lobby.kifuSearch(mailScope);
        QVERIFY(events.waitFor(u"kifuResults"_s));
        QStringList gids;
        for (const KifuEntry& entry : events.search->results)
            gids << entry.gid.value_or(QString());
        QCOMPARE(gids, (QStringList{QString::number(game), u"9005"_s}));

        lobby.kifuView(found, std::nullopt, std::nullopt, *user->wsToken);
        QVERIFY(events.waitFor(u"kifuViewResults entry"_s));
        const SgfGame record = SgfReader::parse(events.view->entry->sgf);
        QCOMPARE(record.size, 9);
        QCOMPARE(record.reText, std::optional<QString>(u"B+R"_s));
        // One move, black's at 2,2; white's resignation is in the result only.
        QCOMPARE(record.moves, (QList<SgfMove>{{1, 2, 2}}));
    }

    // Dates go as the member typed them, and the search reads the forms members write: a
    // range of days finds the stored records of those days; a date it cannot read is
    // answered with a refusal the search screen shows, never an empty list.
    void datesAsMembersTypeThem_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("found");  // else the error
        QTest::addColumn<QString>("error");
        // The stored records of the range, newest first; each of the first five spellings has to
        // find just these.
        const QStringList october{u"9004"_s, u"9003"_s, u"9002"_s};
        const QString unreadStart = u"開始の日付が読めません。2026-12-01 のように、年・月・日の順でお書きください。"_s;
        const QString unreadEnd = u"終了の日付が読めません。2026-12-01 のように、年・月・日の順でお書きください。"_s;
        QTest::newRow("hyphens") << "2026-10-12" << "2026-10-25" << october << QString();
        QTest::newRow("slashes, one digit") << "2026/10/12" << "2026/10/25" << october << QString();
        QTest::newRow("年月日") << "2026年10月12日" << "2026年10月25日" << october << QString();
        QTest::newRow("full width") << "２０２６／１０／１２" << "２０２６－１０－２５" << october << QString();
        QTest::newRow("eight digits, blanks") << " 20261012 " << "2026 / 10 / 25" << october << QString();
        QTest::newRow("only a start, one digit day") << "2026/11/2" << "" << QStringList{u"9006"_s, u"9005"_s} << QString();
        QTest::newRow("only an end") << "" << "2026/10/1" << QStringList{u"9001"_s} << QString();
        // A month 13 and a 30 February have the right form and are refused for being no days. The
        // error names the field that could not be read: in the next row the start is fine and the
        // end is at fault.
        QTest::newRow("no such month") << "2026/13/1" << "" << QStringList() << unreadStart;
        QTest::newRow("no such day") << "2026/10/1" << "2026/2/30" << QStringList() << unreadEnd;
        QTest::newRow("no year") << "10月12日" << "" << QStringList() << unreadStart;
        QTest::newRow("words") << "2026/10/1" << "あした" << QStringList() << unreadEnd;
    }
    void datesAsMembersTypeThem()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QStringList, found);
        QFETCH(QString, error);
        const std::optional<ApiUser> user = signIn();
        QVERIFY(user && user->wsToken);
        LobbyClient lobby(_service->lobbyUrl());
        LobbyEvents events(lobby);
        lobby.connectWithToken(*user->wsToken, 0, 0);
        QVERIFY(events.waitFor(u"status online"_s));
        lobby_client::KifuSearchParams query;
        if (!start.isEmpty())
            query.start = start;
        if (!end.isEmpty())
            query.end = end;
        lobby.kifuSearch(query);
        QVERIFY(events.waitFor(u"kifuResults"_s));
        // An empty error column is the mark of a row that succeeds. For the others the list must
        // be empty too, and the count 0, but ok and the error tell this from a search that found
        // nothing.
        QCOMPARE(events.search->ok, error.isEmpty());
        QCOMPARE(events.search->error.value_or(QString()), error);
        QStringList gids;
        for (const KifuEntry& entry : events.search->results)
            gids << entry.gid.value_or(QString());
        QCOMPARE(gids, found);
        QCOMPARE(events.search->count, qint64(found.size()));
    }

    // Newest first throughout: the games that ended in this run stand among the stored
    // records by their dates, whichever is the older.
    void recordsComeNewestFirst()
    {
        const std::optional<ApiUser> user = signIn();
        QVERIFY(user && user->wsToken);
        // Kept in an order that is neither by date nor its reverse, so the expected order cannot
        // come from the order of keeping: late, early and between are from 1 December, 22 October
        // and 2 November.
        for (const auto& [gid, day] : {std::pair(u"late"_s, QDate(2026, 12, 1)), std::pair(u"early"_s, QDate(2026, 10, 22)),
                                       std::pair(u"between"_s, QDate(2026, 11, 2))}) {
            LobbyRecords::Ended game;
            game.gid = gid;
            game.when = QDateTime(day, QTime(12, 0));
            game.black = u"黒"_s;
            game.white = u"白"_s;
            _service->lobby().records().keep(game);
        }
        LobbyClient lobby(_service->lobbyUrl());
        LobbyEvents events(lobby);
        lobby.connectWithToken(*user->wsToken, 0, 0);
        QVERIFY(events.waitFor(u"status online"_s));
        lobby.kifuSearch({});
        QVERIFY(events.waitFor(u"kifuResults"_s));
        QStringList gids;
        for (const KifuEntry& entry : events.search->results)
            gids << entry.gid.value_or(QString());
        // late stands before the newest stored record 9006, between and early among the older
        // ones; a list with the run's games simply put in front would not match.
        QCOMPARE(gids, (QStringList{u"late"_s, u"9006"_s, u"between"_s, u"9005"_s, u"9004"_s, u"early"_s, u"9003"_s,
                                    u"9002"_s, u"9001"_s}));
    }

    // However many games end, the service keeps the newest kKeptGames of them beside its
    // stored records, and an answer holds the newest kSearchRows of those found (fewer
    // than a client takes) and counts them all.
    void searchAnswersStayWithinBounds_data()
    {
        QTest::addColumn<int>("ended");
        QTest::addColumn<int>("kept");
        // Both rows go past kSearchRows, so each answer is cut; the second goes past kKeptGames as
        // well, and drops one game.
        QTest::newRow("a few more than an answer holds")
            << int(LobbyRecords::kSearchRows) + 3 << int(LobbyRecords::kSearchRows) + 3;
        QTest::newRow("one more than are kept") << int(LobbyRecords::kKeptGames) + 1 << int(LobbyRecords::kKeptGames);
    }
    void searchAnswersStayWithinBounds()
    {
        QFETCH(int, ended);
        QFETCH(int, kept);
        const std::optional<ApiUser> user = signIn();
        QVERIFY(user && user->wsToken);
        for (int i = 0; i < ended; ++i) {
            LobbyRecords::Ended game;
            game.gid = u"g%1"_s.arg(i);
            // The clock stands still, so the games have the same time, and only the order of
            // keeping can say which is the newest.
            game.when = _clock->now();
            game.black = u"黒"_s;
            game.white = u"白"_s;
            _service->lobby().records().keep(game);
        }
        LobbyClient lobby(_service->lobbyUrl());
        LobbyEvents events(lobby);
        lobby.connectWithToken(*user->wsToken, 0, 0);
        QVERIFY(events.waitFor(u"status online"_s));
        lobby.kifuSearch({});
        QVERIFY(events.waitFor(u"kifuResults"_s));
        // Counted are the games kept and the six stored records, whether or not they fit into the
        // answer; the rows themselves stop at kSearchRows.
        QCOMPARE(events.search->count, kept + 6);
        QCOMPARE(events.search->results.size(), qsizetype(LobbyRecords::kSearchRows));
        // The two stored records dated after the clock's day come first, then the newest game.
        QCOMPARE(events.search->results.at(2).gid, std::optional<QString>(u"g%1"_s.arg(ended - 1)));
        // The oldest game kept is still there to view; one older is not.
        QVERIFY(_service->lobby().records().boardOf(u"g%1"_s.arg(ended - kept)));
        // In the first row ended and kept are equal, so this asks for g-1, an id that was not
        // made, and the line above for g0. In the second g1 is the oldest kept and g0 the one
        // dropped.
        QVERIFY(!_service->lobby().records().boardOf(u"g%1"_s.arg(ended - kept - 1)));
    }
};

KORVANE_TEST(TestServiceRecords)
#include "test_service_records.moc"
