/*
 * Drives the mail room calls of two members' clients against a local service and checks both ends
 * of each call. The request table compares the method, query, body and login header that a call
 * puts on the wire, then what the caller gets when the service refuses. Decoding tests script a
 * reply for one path and turn the decoded value into a short text, so a row of data can state the
 * whole expected reading. The remaining tests leave the service to answer by itself and follow
 * mails, record rows, queues, seeks and designations between the two members. They share one
 * fixture and one game, both set up anew before each data row.
 */
#include "mail_clients_fixture.h"
#include "net/api/kv_relogin.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_game_core.h"
#include "support/await_outcome.h"
#include "support/json_compare.h"
#include "support/test_registry.h"
#include "support/texts.h"

#include <QStringList>
#include <QTest>

#include <algorithm>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A member name with a blank and Japanese letters, and how the query carries it.
const QString kUser = u"太郎 花"_s;
// The UTF-8 bytes in percent form: 太 is E5 A4 AA, 郎 is E9 83 8E, 花 is E8 8A B1. The blank must be
// "%20", because requests() compares the query as plain text and a "+" would fail there.
const QString kUserQuery = u"user=%E5%A4%AA%E9%83%8E%20%E8%8A%B1"_s;
// A fragment without braces, so a row can put it between "{" and whatever keys follow the user.
const QByteArray kUserJson = R"("user":"太郎 花")";
// The member body of kUser, the service's first login.
const QByteArray kMemberKeys = R"("userid":1,"rank":30,"category":1,"id":"太郎 花")";
// Written compactly and in the order the body must have. requests() compares bytes, so conditions
// parsed from this text have to be dumped again with the same key order and no added blanks.
const QByteArray kConds = R"({"size":9,"time_method":"mochi","main_time":2400})";
// The expired-login reply of the queue rows. Its reason never reaches the expected value there,
// since those calls answer none.
const QByteArray kRoomCalls401 = R"({"ok":false,"reason":"認証が必要です"})";

// The expected bodies depend on the order of keys surviving this parse, so a literal passed in
// must already list its keys as the request sends them.
Json parsed(const QByteArray& text)
{
    return kvjson::parse(QByteArrayView(text));
}

// Starting from an explicit array matters for an empty list: it dumps as "[]", which the "load
// empty" row expects, where a default Json would dump as "null".
Json listJson(const QList<Json>& list)
{
    Json out = Json::array();
    for (const Json& v : list)
        out.push_back(v);
    return out;
}

// Any call as a pending text: "null" for an answer of none, else "ok", so one table
// holds calls of every result type.
template <class T>
Pending<QString> said(QObject* context, const Pending<T>& pending)
{
    // Only a value is turned into text. A failure has to come through the mapping untouched, as
    // requests() still compares its status and wording.
    return pending.map(context, [](const T&) { return u"ok"_s; });
}
// Overload resolution prefers this form for an optional result because it is the more specialised
// one. Without it, the general form would take the optional as its T and report "ok" even for an
// answer of none.
template <class T>
Pending<QString> said(QObject* context, const Pending<std::optional<T>>& pending)
{
    return pending.map(context, [](const std::optional<T>& v) { return v ? u"ok"_s : u"null"_s; });
}

// The record rows of a game in a box: its mails that carry the record.
QList<MailMessage> recordRows(const MailBoxData& box, qint64 game)
{
    // Both conditions are needed: a personal mail can name the same game without carrying its
    // record, and a record row can belong to another game.
    QList<MailMessage> rows;
    for (const MailMessage& m : box.messages)
        if (m.gameId == game && m.hasKifu)
            rows << m;
    return rows;
}

// One row of the request table. requests() runs the call twice, first against the service itself
// and then against a scripted 503, so a call must be repeatable within one test.
struct RoomCase {
    const char* name;
    // Takes the game as an argument because the table is built once, while each row gets its game
    // from init().
    std::function<Pending<QString>(MailAnticipationClient&, qint64 game)> call;
    const char* path;  // "%1" stands for the game
    // The text after the question mark, without the mark itself; empty when the call sends no
    // query.
    QString query;
    QByteArray body;  // empty for a GET
    // Set for the queue's load and save and for the pending sends, which turn a refusal into an
    // answer of none. The other calls must hand the failure on.
    bool nullOnFailure = false;
};

// Returns a reference to a table that is built on the first call and lives until the program ends,
// so requests() may hold a reference to a row. The lambdas that need the locals below capture them
// by value, because the locals are gone once this function returns.
const std::vector<RoomCase>& roomCases()
{
    using C = MailAnticipationClient;
    // One item is given as plain Json and one is built by the game core, so the queueSave row also
    // pins how a move draft is written: game 3, colour 1, point 2/2, 40 seconds. The two false
    // flags leave no key, and a missing anticipation is written as null.
    const QList<Json> items{parsed(R"({"kind":"mail","to":"次郎","title":"","body":"よろしく","game_id":0})"),
                            mail_game_core::moveDraftToJson({3, 1, 2, 2, 40, false, false, std::nullopt, u"次郎"_s})};
    // The arguments run body, game, title, recipient, while the Json they produce runs to, title,
    // body, game_id, as the expected queueSave body shows.
    const Json compose = mail_game_core::composeToJson(u"本文"_s, 0, u"標題"_s, u"次郎"_s);
    // Spelled out by hand instead of being dumped from the items above, so that a change in how
    // drafts are written shows up as a difference.
    const QByteArray itemsJson =
        R"([{"kind":"mail","to":"次郎","title":"","body":"よろしく","game_id":0},)"
        R"({"kind":"move","game_id":3,"color":1,"x":2,"y":2,"seconds":40,"opponent":"次郎","anticipation":null}])";
    const Json conds = parsed(kConds);
    // Three forms of the conditions show how mailSeek treats max_games. A number such as 3 stays
    // in the conditions and is repeated beside them; null stays in the conditions only; an absent
    // key appears in neither place.
    Json withMax = conds;
    withMax["max_games"] = 3;
    Json nullMax = conds;
    nullMax["max_games"] = nullptr;
    const QList<Json> nodes{parsed(R"({"id":"c1_5_v1","parent":"R","from_move":null,"moves":[],"text":"a","marks":[]})")};
    // Rows that look alike differ in one rule. An absent and an empty kind both send the user
    // alone, while "free" adds "&kind=free". A plain mail has no game_id key, while a mail about a
    // game ends with it; that row expects the number 1, so the game made by init() must be the
    // first of a fresh service. The seek, designate apply and designate confirm bodies close with
    // the keys of the member who calls.
    static const std::vector<RoomCase> cases{
        {"inboxData", [](C& c, qint64) { return said(&c, c.inboxData(kUser)); }, "/api/mail/inbox", kUserQuery, {}},
        {"sentData", [](C& c, qint64) { return said(&c, c.sentData(kUser)); }, "/api/mail/sent", kUserQuery, {}},
        {"trashData", [](C& c, qint64) { return said(&c, c.trashData(kUser)); }, "/api/mail/trash", kUserQuery, {}},
        {"finishedData", [](C& c, qint64) { return said(&c, c.finishedData(kUser)); }, "/api/mail/finished",
         kUserQuery, {}},
        {"inboxRead", [](C& c, qint64) { return said(&c, c.inboxRead(5, kUser)); }, "/api/mail/inbox/5/read", {},
         "{" + kUserJson + "}"},
        {"moveToTrash inbox", [](C& c, qint64) { return said(&c, c.moveToTrash(u"inbox"_s, 6, kUser)); },
         "/api/mail/inbox/6/trash", {}, "{" + kUserJson + "}"},
        {"moveToTrash sent", [](C& c, qint64) { return said(&c, c.moveToTrash(u"sent"_s, 7, kUser)); },
         "/api/mail/sent/7/trash", {}, "{" + kUserJson + "}"},
        {"trashRestore", [](C& c, qint64) { return said(&c, c.trashRestore(8, kUser)); }, "/api/mail/trash/8/restore",
         {}, "{" + kUserJson + "}"},
        {"sendMessage plain",
         [](C& c, qint64) { return said(&c, c.sendMessage(u"本文"_s, kUser, std::nullopt, u"標題"_s, u"次郎"_s)); },
         "/api/mail/messages", {}, R"({"from":"太郎 花","title":"標題","body":"本文","with_kifu":false,"to":"次郎"})"},
        {"sendMessage of a game",
         [](C& c, qint64 g) { return said(&c, c.sendMessage(u"本文"_s, kUser, g, u""_s, u"次郎"_s)); },
         "/api/mail/messages", {},
         R"({"from":"太郎 花","title":"","body":"本文","with_kifu":false,"to":"次郎","game_id":1})"},
        {"queueLoad", [](C& c, qint64) { return said(&c, c.queueLoad(kUser)); }, "/api/mail/queue", kUserQuery, {},
         true},
        {"queueSave", [=](C& c, qint64) { return said(&c, c.queueSave(kUser, items, compose)); }, "/api/mail/queue", {},
         "{" + kUserJson + R"(,"items":)" + itemsJson + R"(,"compose":{"to":"次郎","title":"標題","body":"本文","game_id":0}})",
         true},
        {"pendingSends", [](C& c, qint64) { return said(&c, c.pendingSends(kUser)); }, "/api/mail/pending_sends",
         kUserQuery, {}, true},
        {"mailApplyStatus without a kind", [](C& c, qint64) { return said(&c, c.mailApplyStatus(kUser)); },
         "/api/mail/apply_status", kUserQuery, {}},
        {"mailApplyStatus of an empty kind", [](C& c, qint64) { return said(&c, c.mailApplyStatus(kUser, u""_s)); },
         "/api/mail/apply_status", kUserQuery, {}},
        {"mailApplyStatus free", [](C& c, qint64) { return said(&c, c.mailApplyStatus(kUser, u"free"_s)); },
         "/api/mail/apply_status", kUserQuery + u"&kind=free"_s, {}},
        {"designateStatus", [](C& c, qint64) { return said(&c, c.designateStatus(kUser)); },
         "/api/mail/designate/status", kUserQuery, {}},
        {"designateApply", [=](C& c, qint64) { return said(&c, c.designateApply(conds, kUser, u"friendly"_s, u"次郎"_s)); },
         "/api/mail/designate/apply", {},
         R"({"from":"太郎 花","to":"次郎","kind":"friendly","conds":)" + kConds + "," + kMemberKeys + "}"},
        {"designateConfirm", [=](C& c, qint64) { return said(&c, c.designateConfirm(conds, 4, kUser)); },
         "/api/mail/designate/confirm", {},
         "{" + kUserJson + R"(,"designate_id":4,"conds":)" + kConds + "," + kMemberKeys + "}"},
        {"designateCancel", [](C& c, qint64) { return said(&c, c.designateCancel(4, kUser)); },
         "/api/mail/designate/cancel", {}, "{" + kUserJson + R"(,"designate_id":4})"},
        {"designateContacts", [](C& c, qint64) { return said(&c, c.designateContacts(kUser)); },
         "/api/mail/designate/contacts", kUserQuery, {}},
        {"designateContactAdd", [](C& c, qint64) { return said(&c, c.designateContactAdd(u"次郎"_s, kUser)); },
         "/api/mail/designate/contacts/add", {}, "{" + kUserJson + R"(,"name":"次郎"})"},
        {"designateContactRemove", [](C& c, qint64) { return said(&c, c.designateContactRemove(u"次郎"_s, kUser)); },
         "/api/mail/designate/contacts/remove", {}, "{" + kUserJson + R"(,"name":"次郎"})"},
        {"mailSeeks", [](C& c, qint64) { return said(&c, c.mailSeeks(kUser)); }, "/api/mail/seeks", kUserQuery, {}},
        {"mailSeek without max_games", [=](C& c, qint64) { return said(&c, c.mailSeek(3, conds, kUser, u"friendly"_s)); },
         "/api/mail/seek", {},
         R"({"from":"太郎 花","kind":"friendly","conds":)" + kConds + R"(,"apply_count":3,)" + kMemberKeys + "}"},
        {"mailSeek with max_games 3", [=](C& c, qint64) { return said(&c, c.mailSeek(3, withMax, kUser, u"friendly"_s)); },
         "/api/mail/seek", {},
         R"({"from":"太郎 花","kind":"friendly","conds":{"size":9,"time_method":"mochi","main_time":2400,"max_games":3},)"
         R"("max_games":3,"apply_count":3,)" + kMemberKeys + "}"},
        {"mailSeek with max_games null", [=](C& c, qint64) { return said(&c, c.mailSeek(1, nullMax, kUser, u"free"_s)); },
         "/api/mail/seek", {},
         R"({"from":"太郎 花","kind":"free","conds":{"size":9,"time_method":"mochi","main_time":2400,"max_games":null},)"
         R"("apply_count":1,)" + kMemberKeys + "}"},
        {"mailSeekCancel", [](C& c, qint64) { return said(&c, c.mailSeekCancel(9, kUser)); }, "/api/mail/seek/cancel",
         {}, "{" + kUserJson + R"(,"seek_id":9})"},
        {"rankingCondsText", [](C& c, qint64) { return said(&c, c.rankingCondsText()); }, "/api/mail/room", {}, {}},
        {"sendRefs", [=](C& c, qint64 g) { return said(&c, c.sendRefs(g, 1, nodes, u"ご参考に"_s)); },
         "/api/mail/games/%1/refs", {},
         R"({"color":1,"nodes":[{"id":"c1_5_v1","parent":"R","from_move":null,"moves":[],"text":"a","marks":[]}],)"
         R"("body":"ご参考に"})"},
        {"refsOf", [](C& c, qint64 g) { return said(&c, c.refsOf(g, 2)); }, "/api/mail/games/%1/refs", u"color=2"_s,
         {}},
    };
    return cases;
}

// Five texts are always joined, so four bars are always there and an empty field still shows its
// place. A kaikyu of 7 with the professional mark reads "|||7|P7", and a profile with nothing
// readable reads "||||".
QString profileText(const MailProfile& p)
{
    return QStringList{p.rankLabel, p.member, p.region, p.kaikyu, p.kaikyuText()}.join(u'|');
}

}  // namespace

// Qt Test runs init() and cleanup() around every data row, so no row sees mails, games or scripted
// replies left by the one before. In the shared game the first member, "me", plays black as colour
// 1 and 次郎, "them", plays white as colour 2.
class TestMailRoomCalls : public QObject {
    Q_OBJECT
private:
    MailClientsFixture _mail;  // kUser and 次郎
    // The id of the game created by init(). Data functions run before any game exists, so their
    // texts hold "%1" and the tests fill the id in.
    qint64 _game = 0;

    // Reaches through the running service, so it may be used only between the fixture's start and
    // stop.
    FaultScript& faults() { return _mail.service->faults(); }
    // The reply a call reads, put in place of the service's own.
    void answer(const char* path, const QByteArray& body, int status = 200)
    {
        // One script serves one request; afterwards the service answers the path itself. Two
        // scripts for one path are used up one after the other. Tests lean on both rules, so a
        // reply that is never fetched would be met by a later call on that path.
        faults().script(QLatin1String(path), Fault::answerWith(status, body));
    }

private slots:
    void init()
    {
        // The service has to be up before a game can be created in it. A failed check here leaves
        // init() at once, before the service pointer is used.
        QVERIFY(_mail.start(kUser, u"次郎"_s));
        _game = _mail.service->mailGames().create(kUser, u"次郎"_s);
    }
    void cleanup()
    {
        _mail.stop();
    }

    // What each operation sends, key order included, and what it makes of a refusal.
    void requests_data()
    {
        QTest::addColumn<int>("index");
        // The table's own name becomes the row's tag, and the index leads back to the same entry,
        // so the two can't drift apart when rows are added.
        for (std::size_t i = 0; i < roomCases().size(); ++i)
            QTest::newRow(roomCases()[i].name) << int(i);
    }
    void requests()
    {
        QFETCH(int, index);
        // Safe to hold by reference only because the table is static; a table returned by value
        // would leave this dangling.
        const RoomCase& c = roomCases()[std::size_t(index)];
        // Most paths have no place for the game, and replace() leaves those as they are, where
        // arg() would warn about a missing marker.
        const QString path = QString::fromUtf8(c.path).replace(u"%1"_s, QString::number(_game));
        // The outcome is dropped on purpose. Rows name mails and seeks by fixed numbers that need
        // not exist, and only the request that went out matters at this step.
        awaitOutcome(c.call(*_mail.me, _game));
        // Looked up by path, so a call that went to another address gives no request here and
        // fails before anything is compared.
        const std::optional<LocalRequest> sent = faults().last(path);
        QVERIFY(sent);
        // The expected method follows from the body, so a row for a POST must state a body and a
        // row for a GET must leave it empty.
        QCOMPARE(sent->method, c.body.isEmpty() ? QByteArray("GET") : QByteArray("POST"));
        QCOMPARE(sent->query, c.query);
        QCOMPARE(sent->body, c.body);
        QCOMPARE(sent->header("Authorization"), "Bearer " + _mail.me->token().value_or(QString()).toUtf8());

        // Scripted only now, after the first call is over; set earlier, it would have been used up
        // by that call. The same path then refuses the second one.
        faults().script(path, Fault::answerWith(503, R"({"ok":false,"reason":"ただいま混み合っています"})"));
        const auto outcome = awaitOutcome(c.call(*_mail.me, _game));
        QVERIFY(outcome);
        // A refusal that becomes an answer of none counts as success, so the outcome itself must
        // be ok and the text "null" comes from the optional overload of said().
        if (c.nullOnFailure) {
            QVERIFY(outcome->ok());
            QCOMPARE(outcome->value(), u"null"_s);
        } else {
            QVERIFY(!outcome->ok());
            // The failure has to carry both the status and the reason given in the reply body, not
            // a general text.
            QCOMPARE(outcome->failure(), MailApiException(503, u"ただいま混み合っています"_s));
        }
    }

    // The failures the send queue tells apart reach the caller with their status.
    void sendFailures_data()
    {
        // The wording follows one order: a reason in a refused reply is shown as it is, and a
        // refusal without a reason or without any body gets the general unreachable text. The
        // status is kept in each case.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("409") << 409 << QByteArray(R"({"ok":false,"reason":"送信が重なりました"})") << u"送信が重なりました"_s;
        QTest::newRow("429") << 429 << QByteArray(R"({"ok":false})") << kUnreachable;
        QTest::newRow("503 empty") << 503 << QByteArray() << kUnreachable;
        QTest::newRow("404") << 404 << QByteArray(R"({"ok":false,"reason":"宛先が見つかりません"})")
                             << u"宛先が見つかりません"_s;
        // A reply can refuse although its status is 200. The failure then keeps 200 as its status,
        // and the expected wording is the update text, not the reason "unknown type" from the
        // reply.
        QTest::newRow("ok false at 200") << 200 << QByteArray(R"({"ok":false,"reason":"unknown type"})") << kUpdate;
    }
    void sendFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        answer("/api/mail/messages", reply, status);
        // The reply is scripted, so the recipient named here plays no part in the result.
        AWAIT_FAILURE(failure, _mail.me->sendMessage(u"本文"_s, kUser, std::nullopt, u"標題"_s, u"事務局"_s));
        QCOMPARE(failure, MailApiException(status, text));
    }

    void boxesRead_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("read");  // "<fails>" when the call fails to decode
        const auto row = [](const char* name, const char* reply, const QString& read) {
            QTest::newRow(name) << QByteArray(reply) << read;
        };
        // Absent counts differ: unread falls back to 0, while unprocessed stays none, so a reader
        // can tell "not given" from zero.
        row("empty", "{}", u"0 mails, unread 0, unprocessed none"_s);
        // Box counts may come as text, with blanks around the number: " 4 " reads as 4.
        row("counts leniently", R"({"unread":" 4 ","unprocessed":"2"})", u"0 mails, unread 4, unprocessed 2"_s);
        row("messages null", R"({"messages":null})", u"0 mails, unread 0, unprocessed none"_s);
        // Numbers are read leniently and truth values strictly. The id "12" gives 12, game_id 3.9
        // is cut to 3 and refs_no "2" gives 2, but "personal":1 is not taken as true, which is why
        // the expected text has no "personal".
        row("one mail whole",
            R"({"messages":[{"id":"12","game_id":3.9,"from":"次郎","to":"太郎 花","title":"t","body":"b",)"
            R"("created_at":"2025-03-07 10:00:00","kind":"free","has_kifu":true,"unread":true,"personal":1,)"
            R"("trash_from":"inbox","game_status":"negotiation","refs_no":"2","my_turn":false}],"unread":1})",
            u"1 mails, unread 1, unprocessed none; 12/3 次郎→太郎 花 t b 2025-03-07 10:00:00 free kifu unread "
            "from inbox negotiation refs 2"_s);
        // 1e30 doesn't fit a 64-bit integer and becomes 0 here, unlike the apply counts further
        // down, which stop at the largest value. The run of blanks comes from the empty texts
        // between the separators.
        row("numbers beyond 64 bits read as none", R"({"messages":[{"id":1e30,"refs_no":-1e30}]})",
            u"1 mails, unread 0, unprocessed none; 0/0 →     refs 0"_s);
        // One unreadable entry spoils the whole box: the good mail with id 1 is not returned on
        // its own.
        row("a mail that is no object", R"({"messages":[{"id":1},2]})", u"<fails>"_s);
        row("messages a map", R"({"messages":{"id":1}})", u"<fails>"_s);
        // Texts get no conversion in a mail, so the number 7 as a sender fails the call, although
        // a number given as text is accepted for an id.
        row("a sender that is no text", R"({"messages":[{"from":7}]})", u"<fails>"_s);
        row("a title that is a map", R"({"messages":[{"title":{}}]})", u"<fails>"_s);
        row("my_turn that is no truth value", R"({"messages":[{"my_turn":"yes"}]})", u"<fails>"_s);
    }
    void boxesRead()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, read);
        // The sent box stands for the others here.
        answer("/api/mail/sent", reply);
        const auto outcome = awaitOutcome(_mail.me->sentData(kUser));
        QVERIFY(outcome);
        if (!outcome->ok()) {
            // The row must fail because the reply can't be decoded; a refusal or a lost connection
            // would also be a failure but must not pass for one.
            QCOMPARE(outcome->failure().kind, Failure::Kind::decode);
            QCOMPARE(u"<fails>"_s, read);
            // A failed outcome has no value, so the reading below must not be reached.
            return;
        }
        const MailBoxData& box = outcome->value();
        // The optional count is written as "none" when absent, which keeps it apart from a count
        // of 0 in the compared text.
        QString text = u"%1 mails, unread %2, unprocessed %3"_s.arg(box.messages.size())
                           .arg(box.unread)
                           .arg(box.unprocessed ? QString::number(*box.unprocessed) : u"none"_s);
        for (const MailMessage& m : box.messages) {
            // The six texts go into a single arg() call, which fills its places in one pass. In a
            // chain, a "%" followed by a digit in a title or body would be taken for the next
            // place.
            text += u"; %1/%2 %3→%4 %5 %6 %7 %8"_s.arg(m.id).arg(m.gameId).arg(m.from, m.to, m.title, m.body,
                                                                              m.createdAt, m.kind);
            // A flag or an optional text adds a word only when it is set, so an unexpected flag
            // changes the text. The reference number is always written, even when it is 0.
            text += (m.hasKifu ? u" kifu"_s : QString()) + (m.unread ? u" unread"_s : QString())
                + (m.personal ? u" personal"_s : QString())
                + (m.trashFrom.isEmpty() ? QString() : u" from "_s + m.trashFrom)
                + (m.gameStatus.isEmpty() ? QString() : u" "_s + m.gameStatus) + u" refs %1"_s.arg(m.refsNo);
        }
        QCOMPARE(text, read);
    }

    void profiles_data()
    {
        // Each row is the profile object of one member; profiles() puts it into an inbox reply and
        // reads it back through profileText().
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QString>("read");
        QTest::newRow("whole") << QByteArray(R"({"rank_label":"三段","member":"正会員","region":"大阪","kaikyu":"7"})")
                               << u"三段|正会員|大阪|7|7"_s;
        // The professional mark changes only the shown text: the number stays 7, and the text gets
        // a "P" before it.
        QTest::newRow("professional") << QByteArray(R"({"kaikyu":7,"kaikyu_p":true})") << u"|||7|P7"_s;
        // A kaikyu key that is present but null still wins over klass. Were klass used as a
        // fallback here, the 4 would show up as 5.
        QTest::newRow("kaikyu null") << QByteArray(R"({"kaikyu":null,"klass":4})") << u"||||"_s;
        // Without a kaikyu key the value is klass plus one, so 4 reads as 5.
        QTest::newRow("klass 4") << QByteArray(R"({"klass":4})") << u"|||5|5"_s;
        // The fraction is cut before one is added: 4.5 becomes 4 and then 5, not 5.5 or 6.
        QTest::newRow("klass 4.5") << QByteArray(R"({"klass":4.5})") << u"|||5|5"_s;
        // A klass given as text is ignored, while a kaikyu given as text, such as the "7" of the
        // first row, is accepted.
        QTest::newRow("klass no number") << QByteArray(R"({"klass":"4"})") << u"||||"_s;
        // Adding one to the largest 64-bit integer would overflow, so the value stays where it is.
        QTest::newRow("klass at the top") << QByteArray(R"({"klass":9223372036854775807})")
                                          << u"|||9223372036854775807|9223372036854775807"_s;
        // A profile is read more leniently than a mail: the number 3 becomes the text "3" and a
        // list becomes an empty text, and neither fails the call.
        QTest::newRow("texts of other kinds") << QByteArray(R"({"rank_label":3,"member":["a"],"kaikyu_p":1})")
                                              << u"3||||"_s;
    }
    void profiles()
    {
        QFETCH(QByteArray, profile);
        QFETCH(QString, read);
        // Two entries that aren't objects travel with every row. They must not fail the box, in
        // contrast to a mail in the messages list that is no object.
        answer("/api/mail/inbox", R"({"profiles":{"次郎":)" + profile + R"(,"三郎":5,"四郎":[]}})");
        AWAIT_VALUE(box, _mail.me->inboxData(kUser));
        QCOMPARE(box.profiles.keys(), QStringList{u"次郎"_s});  // entries that are no objects passed over
        QCOMPARE(profileText(box.profiles.value(u"次郎"_s)), read);
    }

    void trashAndFinishedOn404()
    {
        // A 404 from the trash means an empty trash, even when the reply gives a reason; the
        // caller sees a plain empty box and no failure.
        answer("/api/mail/trash", R"({"ok":false,"reason":"ありません"})", 404);
        AWAIT_VALUE(trash, _mail.me->trashData(kUser));
        QVERIFY(trash.messages.isEmpty() && trash.unread == 0 && !trash.unprocessed && trash.profiles.isEmpty());
        // Only 404 is read that way. A 500 on the same path stays a failure with its status.
        answer("/api/mail/trash", "", 500);
        AWAIT_FAILURE(failure, _mail.me->trashData(kUser));
        QCOMPARE(failure, MailApiException(500, kUnreachable));
        // The finished list follows the same rule, here with no body at all to decode.
        answer("/api/mail/finished", "", 404);
        AWAIT_VALUE(finished, _mail.me->finishedData(kUser));
        QVERIFY(finished.games.isEmpty() && finished.profiles.isEmpty());
        // Two refusals are needed. The first 401 makes the client renew its login and repeat the
        // request; with only one scripted, the repeat would reach the service and succeed.
        answer("/api/mail/finished", "{}", 401);
        answer("/api/mail/finished", "{}", 401);
        AWAIT_FAILURE(expired, _mail.me->finishedData(kUser));
        QCOMPARE(expired, MailApiException(401, kExpired));
    }

    void finishedRead_data()
    {
        QTest::addColumn<QByteArray>("game");
        QTest::addColumn<QString>("read");
        // The id 12.7 is cut to 12. The result is compared in its dumped form, so the order of its
        // keys must be kept as well.
        QTest::newRow("whole")
            << QByteArray(R"({"game_id":12.7,"size":19,"my_color":2,"moves":180,"kind":"ranking","black":"a","white":"b",)"
                          R"("opponent":"a","result_label":"黒の中押し勝ち","s_time":"s","e_time":"e","time_label":"t",)"
                          R"("result":{"reason":"resign","winner":"black"}})")
            << u"12 19 2 180 ranking a b a 黒の中押し勝ち s e t {\"reason\":\"resign\",\"winner\":\"black\"}"_s;
        // Null and absent fields read as 0 or as an empty text, and a result that is a list
        // becomes an empty object instead of failing. The nine blanks are one after the last
        // number and eight between the nine joined texts.
        QTest::newRow("nulls and a result that is no object")
            << QByteArray(R"({"game_id":null,"result":[1]})") << u"0 0 0 0         {}"_s;
        // Stricter than the mail boxes: a number given as text fails the call here, where a mail
        // id given as text is accepted.
        QTest::newRow("a size as text") << QByteArray(R"({"size":"19"})") << u"<fails>"_s;
        QTest::newRow("a black that is no text") << QByteArray(R"({"black":1})") << u"<fails>"_s;
        QTest::newRow("no object") << QByteArray("3") << u"<fails>"_s;
    }
    void finishedRead()
    {
        QFETCH(QByteArray, game);
        QFETCH(QString, read);
        // The row is the list's only entry, so one bad game is enough to fail the call.
        answer("/api/mail/finished", R"({"games":[)" + game + "]}");
        const auto outcome = awaitOutcome(_mail.me->finishedData(kUser));
        QVERIFY(outcome);
        if (!outcome->ok()) {
            QCOMPARE(outcome->failure().kind, Failure::Kind::decode);
            QCOMPARE(u"<fails>"_s, read);
            return;
        }
        // Reached only after a decoded reply, so the list holds the one game from the row.
        const MailFinishedGame& g = outcome->value().games.at(0);
        const QString text = u"%1 %2 %3 %4 "_s.arg(g.gameId).arg(g.size).arg(g.myColor).arg(g.moves)
            + QStringList{g.kind, g.black, g.white, g.opponent, g.resultLabel, g.sTime, g.eTime, g.timeLabel,
                          QString::fromUtf8(kvjson::dumpBytes(g.result))}
                  .join(u' ');
        QCOMPARE(text, read);
    }

    // The queue and the pending sends answer none, never a failure.
    void queueReplies_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("read");
        const QByteArray q = "/api/mail/queue";
        const QByteArray p = "/api/mail/pending_sends";
        // Items are handed on without looking inside them, so the 3 among them survives; checking
        // an item is left to whoever turns it into a draft.
        QTest::newRow("load") << q << 200 << QByteArray(R"({"items":[{"kind":"mail"},3],"compose":{"to":"a"},"rev":4})")
                              << u"[{\"kind\":\"mail\"},3] {\"to\":\"a\"}"_s;
        // An empty document is a valid, empty queue. It must not read as "null", which stands for
        // a load that failed.
        QTest::newRow("load empty") << q << 200 << QByteArray("{}") << u"[] {}"_s;
        QTest::newRow("load items no list") << q << 200 << QByteArray(R"({"items":{}})") << u"null"_s;
        QTest::newRow("load compose no object") << q << 200 << QByteArray(R"({"compose":[]})") << u"null"_s;
        // The revision is checked even though the compared text doesn't show it: a wrong type
        // there makes the whole load answer none.
        QTest::newRow("load rev as text") << q << 200 << QByteArray(R"({"rev":"4"})") << u"null"_s;
        QTest::newRow("load refused") << q << 500 << QByteArray() << u"null"_s;
        QTest::newRow("load expired") << q << 401 << kRoomCalls401 << u"null"_s;
        // A fractional revision is cut, 7.5 to 7, but a missing one or one given as text makes the
        // save answer none.
        QTest::newRow("save") << q << 200 << QByteArray(R"({"rev":7.5})") << u"7"_s;
        QTest::newRow("save without rev") << q << 200 << QByteArray("{}") << u"null"_s;
        QTest::newRow("save rev as text") << q << 200 << QByteArray(R"({"rev":"7"})") << u"null"_s;
        // The refusal in the body counts before the revision, so the 7 that comes with it is not
        // returned.
        QTest::newRow("save ok false") << q << 200 << QByteArray(R"({"ok":false,"rev":7})") << u"null"_s;
        QTest::newRow("save expired") << q << 401 << kRoomCalls401 << u"null"_s;
        QTest::newRow("pending")
            << p << 200 << QByteArray(R"({"pending":[{"game_id":3,"color":1.0,"opponent":"次郎","kind":"free"}]})")
            << u"3/1/次郎"_s;
        // An empty text means a list without entries and "null" means no answer; the two must stay
        // apart, because only the first says that nothing is waiting.
        QTest::newRow("pending absent") << p << 200 << QByteArray("{}") << u""_s;
        QTest::newRow("pending kind no text") << p << 200 << QByteArray(R"({"pending":[{"kind":1}]})") << u"null"_s;
        // An entry has to be an object here, unlike an item of the queue.
        QTest::newRow("pending entry no object") << p << 200 << QByteArray(R"({"pending":[3]})") << u"null"_s;
        QTest::newRow("pending refused") << p << 503 << QByteArray() << u"null"_s;
    }
    void queueReplies()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, read);
        // A 401 comes twice: the renewal's repeat is refused as well.
        faults().script(QString::fromLatin1(path), Fault::answerWith(status, reply), status == 401 ? 2 : 1);
        QString got;
        // The path alone can't tell a load from a save, so the start of the row's name decides
        // between them. A new row for loading must therefore have a name that begins with "load".
        if (path == "/api/mail/pending_sends") {
            AWAIT_VALUE(pending, _mail.me->pendingSends(kUser));
            if (!pending)
                got = u"null"_s;
            for (const MailEgPending& p : pending.value_or(QList<MailEgPending>()))
                got += u"%1/%2/%3"_s.arg(p.gameId).arg(p.color).arg(p.opponent);
        } else if (QByteArray(QTest::currentDataTag()).startsWith("load")) {
            // Entries and compose area are joined by one blank, so an empty queue reads "[] {}".
            AWAIT_VALUE(queue, _mail.me->queueLoad(kUser));
            if (!queue)
                got = u"null"_s;
            else
                got = QString::fromUtf8(kvjson::dumpBytes(listJson(queue->items)) + ' '
                                        + kvjson::dumpBytes(queue->compose));
        } else {
            // An empty queue is enough to save, as only the scripted reply decides the result.
            AWAIT_VALUE(rev, _mail.me->queueSave(kUser, {}, Json::object()));
            got = rev ? QString::number(*rev) : u"null"_s;
        }
        QCOMPARE(got, read);
        // Though the call itself reports only none, an expired login must still halt the renewal.
        // The flag belongs to the class, not to one client, and the row after an expired one
        // expects it to be false again, so it has to be cleared between rows.
        QCOMPARE(KvRelogin::halted(), status == 401);
    }

    void countsRead_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("status");  // empty when the call fails to decode
        // The result always holds these three counts, each 0 when the reply lacks it.
        QTest::newRow("absent") << QByteArray("{}") << QByteArray(R"({"apply_count":0,"ongoing":0,"remaining":0})");
        // The 2.5 is cut to 2, and 1e30 stops at the largest 64-bit integer instead of becoming 0
        // as a mail's id does. The unknown key "x" is dropped.
        QTest::newRow("whole parts") << QByteArray(R"({"apply_count":2.5,"ongoing":1,"remaining":1e30,"x":1})")
                                     << QByteArray(R"({"apply_count":2,"ongoing":1,"remaining":9223372036854775807})");
        QTest::newRow("a text") << QByteArray(R"({"ongoing":"1"})") << QByteArray();
    }
    void countsRead()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, status);
        answer("/api/mail/apply_status", reply);
        const auto outcome = awaitOutcome(_mail.me->mailApplyStatus(kUser));
        QVERIFY(outcome);
        // Comparing dumped bytes also fixes the order of the three keys; a failed call is compared
        // as empty bytes.
        QCOMPARE(outcome->ok() ? kvjson::dumpBytes(outcome->value()) : QByteArray(), status);
    }

    // The lists of contacts and seeks, the cancel count, the conditions text, a sent mail.
    void listsRead()
    {
        answer("/api/mail/designate/contacts", R"({"contacts":[{"name":"次郎"},{"name":"三郎","region":"京都"}]})");
        AWAIT_VALUE(contacts, _mail.me->designateContacts(kUser));
        QCOMPARE(contacts.size(), 2);
        // A contact given as a bare name fails this list, although the add and remove calls below
        // do return bare names.
        answer("/api/mail/designate/contacts", R"({"contacts":[{"name":"次郎"},"三郎"]})");
        AWAIT_FAILURE(notObjects, _mail.me->designateContacts(kUser));
        QCOMPARE(notObjects.kind, Failure::Kind::decode);
        // Every entry keeps its place: 7 becomes the text "7", while the object and the null
        // become empty texts. Four entries in give four names out.
        answer("/api/mail/designate/contacts/add", R"({"contacts":["次郎",7,{},null]})");
        AWAIT_VALUE(names, _mail.me->designateContactAdd(u"次郎"_s, kUser));
        QCOMPARE(names, (QStringList{u"次郎"_s, u"7"_s, QString(), QString()}));
        // A reply without a contacts key means an empty list of names, not a failure.
        answer("/api/mail/designate/contacts/remove", "{}");
        AWAIT_VALUE(none, _mail.me->designateContactRemove(u"次郎"_s, kUser));
        QVERIFY(none.isEmpty());
        answer("/api/mail/seeks", R"({"seeks":[{"seek_id":1},[]]})");
        AWAIT_FAILURE(seeks, _mail.me->mailSeeks(kUser));
        QCOMPARE(seeks.kind, Failure::Kind::decode);
        // The cancel count may come as text, unlike the apply counts, where "1" fails.
        answer("/api/mail/seek/cancel", R"({"cancelled":"1"})");
        AWAIT_VALUE(cancelled, _mail.me->mailSeekCancel(1, kUser));
        QCOMPARE(cancelled, 1);
        // Only the first of the two calls meets this reply and reads an empty text. The second is
        // answered by the service itself and brings the real conditions.
        answer("/api/mail/room", "{}");
        AWAIT_VALUE(noText, _mail.me->rankingCondsText());
        QCOMPARE(noText, QString());
        AWAIT_VALUE(text, _mail.me->rankingCondsText());
        QCOMPARE(text, MailApi::kRankingCondsText);
        // The refusal flag is fine, but a sent mail must come back in the reply; without it there
        // is nothing to return and the call fails to decode.
        answer("/api/mail/messages", R"({"ok":true})");
        AWAIT_FAILURE(noMessage, _mail.me->sendMessage(u"b"_s, kUser, std::nullopt, u"t"_s, u"次郎"_s));
        QCOMPARE(noMessage.kind, Failure::Kind::decode);
    }

    // Mails between two members: sent, read, thrown away and brought back.
    void mailsThroughTheService()
    {
        // The boxes show a member with the rank its record holds, as the lobby does.
        const MemberBook::Member* jiro = _mail.service->members().named(u"次郎"_s);
        // The lookup gives a pointer, so it is checked before its id is used.
        QVERIFY(jiro);
        // Set before any box is read, so the profiles must follow the member's record: 33 shows as
        // 四段, while the first member's 30 shows as 初段.
        _mail.service->members().setRank(jiro->id, 33);
        // 次郎 writes to the first member about the shared game. The mail names the game but carries
        // no record, which keeps it out of recordRows().
        AWAIT_VALUE(sent, _mail.them->sendMessage(u"よろしくお願いします"_s, u"次郎"_s, _game, u"ご挨拶"_s, kUser));
        QCOMPARE(sent.from, u"次郎"_s);
        QCOMPARE(sent.gameId, _game);
        // The sender gets back its own copy, and that copy is never new to the one who wrote it.
        QVERIFY(!sent.unread);
        {
            // The blocks let later steps declare an "inbox" again, since the macro declares the
            // variable it is given.
            AWAIT_VALUE(inbox, _mail.me->inboxData(kUser));
            QCOMPARE(inbox.unread, 1);
            QCOMPARE(inbox.messages.size(), 1);
            const MailMessage& m = inbox.messages.at(0);
            QVERIFY(m.unread && m.personal && !m.hasKifu);
            QCOMPARE(m.title, u"ご挨拶"_s);
            QCOMPARE(m.kind, u"free"_s);
            // The kind and the status come from the game the mail names, not from anything the
            // sender passed.
            QCOMPARE(m.gameStatus, u"playing"_s);
            // The member's own profile comes too: the mail room shows its 階級 from it.
            QCOMPARE(inbox.profiles.keys(), (QStringList{kUser, u"次郎"_s}));
            QCOMPARE(inbox.profiles.value(kUser).rankLabel, u"初段"_s);
            QCOMPARE(inbox.profiles.value(kUser).kaikyuText(), u"30"_s);
            QCOMPARE(inbox.profiles.value(u"次郎"_s).rankLabel, u"四段"_s);
            QCOMPARE(inbox.profiles.value(u"次郎"_s).kaikyuText(), u"33"_s);
            // Read first and thrown away second, so that the trash below can show that the read
            // mark moves along with the mail.
            AWAIT_VALUE(read, _mail.me->inboxRead(m.id, kUser));
            Q_UNUSED(read);
            AWAIT_VALUE(trashed, _mail.me->moveToTrash(u"inbox"_s, m.id, kUser));
            Q_UNUSED(trashed);
        }
        {
            AWAIT_VALUE(inbox, _mail.me->inboxData(kUser));
            QVERIFY(inbox.messages.isEmpty());
            AWAIT_VALUE(trash, _mail.me->trashData(kUser));
            QCOMPARE(trash.messages.size(), 1);
            QCOMPARE(trash.messages.at(0).trashFrom, u"inbox"_s);
            QVERIFY(!trash.messages.at(0).unread);
            // The id is taken from the trash listing itself, as a user of the trash would do.
            AWAIT_VALUE(restored, _mail.me->trashRestore(trash.messages.at(0).id, kUser));
            Q_UNUSED(restored);
        }
        AWAIT_VALUE(inbox, _mail.me->inboxData(kUser));
        QCOMPARE(inbox.messages.size(), 1);
        // Once restored, the mail no longer remembers which box it was thrown away from.
        QVERIFY(inbox.messages.at(0).trashFrom.isEmpty());
        // The sender's copy is separate: reading, trashing and restoring the received mail has
        // left it in the sent box.
        AWAIT_VALUE(outbox, _mail.them->sentData(u"次郎"_s));
        QCOMPARE(outbox.messages.size(), 1);
        QCOMPARE(outbox.messages.at(0).to, kUser);
        // An id well past the only mail names nothing, and the answer is 404, not a silent
        // success.
        AWAIT_FAILURE(gone, _mail.me->inboxRead(inbox.messages.at(0).id + 100, kUser));
        QCOMPARE(gone.status, 404);
        // Nobody reads or writes in another member's name.
        AWAIT_FAILURE(other, _mail.them->inboxData(kUser));
        QCOMPARE(other.status, 403);
        // The client is logged in as 次郎 but names the other member as sender. The service has to
        // go by the login, not by the "from" in the body.
        AWAIT_FAILURE(forged, _mail.them->sendMessage(u"b"_s, kUser, std::nullopt, u"t"_s, u"次郎"_s));
        QCOMPARE(forged.status, 403);
    }

    // Where the game's record rows lie, one "<box>: <from> <title>" line each, with
    // " (unread)" when unread: my inbox and sent box, then 次郎's.
    void recordPlaces(QStringList& places)
    {
        // Qt Test runs only slots without parameters, so this helper isn't taken for a test
        // although it stands among them. It appends to the list it gets and never clears it; a
        // caller that asks twice must clear the list in between.
        AWAIT_VALUE(myInbox, _mail.me->inboxData(kUser));
        AWAIT_VALUE(mySent, _mail.me->sentData(kUser));
        AWAIT_VALUE(theirInbox, _mail.them->inboxData(u"次郎"_s));
        AWAIT_VALUE(theirSent, _mail.them->sentData(u"次郎"_s));
        // The order of this table is the order of the lines, and the callers compare whole lists,
        // so it must stay as it is. Whole lists also catch a row left behind in an old box.
        const std::pair<const char*, const MailBoxData*> boxes[] = {
            {"my inbox", &myInbox}, {"my sent", &mySent}, {"their inbox", &theirInbox}, {"their sent", &theirSent}};
        for (const auto& [box, data] : boxes)
            for (const MailMessage& m : recordRows(*data, _game))
                places << u"%1: %2 %3%4"_s.arg(QLatin1String(box), m.from, m.title,
                                               m.unread ? u" (unread)"_s : QString());
    }

    // A game keeps one record row, moved by each move: unread in the inbox of the member
    // to move, read in the sent box of the one who moved; personal mails of the game stay.
    void recordRowFollowsTheTurn()
    {
        // A personal mail about the same game goes first, to show that moving the record row
        // leaves such a mail alone.
        AWAIT_VALUE(note, _mail.them->sendMessage(u"よろしく"_s, u"次郎"_s, _game, u"ご挨拶"_s, kUser));
        Q_UNUSED(note);
        AWAIT_VALUE(played, _mail.me->play(_game, 1, 2, 2, {}, 5));
        Q_UNUSED(played);
        QStringList places;
        recordPlaces(places);
        // Exactly two lines: the one record shows as read in black's sent box and as unread in
        // white's inbox, since white is to move.
        QCOMPARE(places, (QStringList{u"my sent: 太郎 花 対局#%1 着手（1手目）"_s.arg(_game),
                                      u"their inbox: 太郎 花 対局#%1 着手（1手目） (unread)"_s.arg(_game)}));

        AWAIT_VALUE(passed, _mail.them->pass(_game, 2, 3));
        Q_UNUSED(passed);
        // recordPlaces() appends, so the lines from the first move have to go before the second
        // reading.
        places.clear();
        recordPlaces(places);
        // The turn has gone back, and so has the row. The list holds no line for the first move
        // any more, which shows that the row was moved and not added to.
        QCOMPARE(places, (QStringList{u"my inbox: 次郎 対局#%1 パス（2手目） (unread)"_s.arg(_game),
                                      u"their sent: 次郎 対局#%1 パス（2手目）"_s.arg(_game)}));
        AWAIT_VALUE(mine, _mail.me->inboxData(kUser));
        // The greeting and the record row. With one row per move kept, the count would grow with
        // the game.
        QCOMPARE(mine.messages.size(), 2);  // the greeting stays beside it
    }

    // The game's end is its last record row: from the member whose action ended it, unread
    // for the opponent, with the result in its title; no row of the game stays unread
    // for the member who ended it.
    void recordRowTellsTheEnd_data()
    {
        QTest::addColumn<bool>("resign");  // else 次郎 asks for a ruling
        QTest::addColumn<QString>("title");
        // The title keeps "%1" because the game doesn't exist yet when the rows are made; the test
        // puts the id in.
        QTest::newRow("resigned") << true << "対局#%1 終局（黒の中押し勝ち）";
        QTest::newRow("a ruling asked") << false << "対局#%1 終局（審判預かり）";
    }
    void recordRowTellsTheEnd()
    {
        QFETCH(bool, resign);
        QFETCH(QString, title);
        // After black's move the record row lies unread with 次郎, who then ends the game. That
        // makes the check meaningful: the unread row has to leave the inbox of the member whose
        // action ended the game.
        AWAIT_VALUE(played, _mail.me->play(_game, 1, 2, 2, {}, 5));
        Q_UNUSED(played);
        AWAIT_VALUE(ended, resign ? _mail.them->resign(_game, 2) : _mail.them->arbitrate(_game, 2, std::nullopt));
        QVERIFY(ended.result);
        QStringList places;
        recordPlaces(places);
        // Two lines and no others: the row for the move is gone from both members' boxes, replaced
        // by the one that tells the end.
        QCOMPARE(places, (QStringList{u"my inbox: 次郎 "_s + title.arg(_game) + u" (unread)"_s,
                                      u"their sent: 次郎 "_s + title.arg(_game)}));
    }

    // An endgame proposal sent from the mail room becomes the game's one record row, as a
    // move does: unread in the inbox of the member who must answer it, read in the
    // sender's sent box, its game in negotiation. Confirmed and not yet sent, it moves
    // nothing; the answer that ends the game takes its place.
    void recordRowCarriesTheProposal_data()
    {
        // Whoever proposes, the row must go from that member to the other one, so both colours are
        // tried with mirrored boxes.
        QTest::addColumn<int>("proposer");
        QTest::addColumn<QStringList>("places");
        QTest::newRow("black proposes") << 1
                                        << QStringList{u"my sent: 太郎 花 対局#%1 終局案"_s,
                                                       u"their inbox: 太郎 花 対局#%1 終局案 (unread)"_s};
        QTest::newRow("white proposes") << 2
                                        << QStringList{u"my inbox: 次郎 対局#%1 終局案 (unread)"_s,
                                                       u"their sent: 次郎 対局#%1 終局案"_s};
    }
    void recordRowCarriesTheProposal()
    {
        QFETCH(int, proposer);
        QFETCH(QStringList, places);
        // Indexed by colour, 1 for black and 2 for white; place 0 is never used.
        MailAnticipationClient* const sides[] = {nullptr, _mail.me.get(), _mail.them.get()};
        const QString names[] = {QString(), kUser, u"次郎"_s};
        // One pass from each side, black first, brings the game to its end phase. White passes
        // last, so the record row then waits in black's inbox.
        for (const int colour : {1, 2}) {
            AWAIT_VALUE(passed, sides[colour]->pass(_game, colour, 1));
            Q_UNUSED(passed);
        }
        // Both sides enter the proposal stage, but only the chosen proposer confirms below.
        for (const int colour : {1, 2}) {
            AWAIT_VALUE(proposed, sides[colour]->endgame(_game, u"propose"_s, colour));
            Q_UNUSED(proposed);
        }
        AWAIT_VALUE(confirmed, sides[proposer]->endgame(_game, u"confirm"_s, proposer));
        // The pending mark holds the colour of the side that still has to send, 1 or 2, not a
        // plain yes or no.
        QCOMPARE(confirmed.snapshot->egMailPending, proposer);
        // The same places for both rows of data: white made the last pass in either case, and a
        // confirmed proposal that hasn't been sent must leave that row where it was.
        const QStringList afterPasses{u"my inbox: 次郎 対局#%1 パス（2手目） (unread)"_s.arg(_game),
                                      u"their sent: 次郎 対局#%1 パス（2手目）"_s.arg(_game)};
        QStringList found;
        recordPlaces(found);
        QCOMPARE(found, afterPasses);

        AWAIT_VALUE(sent, sides[proposer]->endgameSend(_game, proposer));
        QCOMPARE(sent->endgame->egState, u"proposed"_s);
        found.clear();
        recordPlaces(found);
        // The ids can be filled in only here, as the expected texts were made before init()
        // created the game.
        for (QString& place : places)
            place = place.arg(_game);
        QCOMPARE(found, places);
        // Gives the other colour: 3 - 1 is 2 and 3 - 2 is 1.
        const int answerer = 3 - proposer;
        {
            AWAIT_VALUE(inbox, sides[answerer]->inboxData(names[answerer]));
            const QList<MailMessage> rows = recordRows(inbox, _game);
            // The proposal has taken over the existing row, so the answering member doesn't also
            // find one for the last pass.
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.at(0).gameStatus, u"negotiation"_s);
            QCOMPARE(rows.at(0).kind, u"free"_s);
            QVERIFY(!rows.at(0).personal);
            // The record row is the only unread mail, so a leftover unread row would raise this
            // count.
            QCOMPARE(inbox.unread, 1);
        }

        // The opponent admits the proposal, which ends the game. The acting side is now the
        // answerer, so the row turns round and goes to the proposer.
        AWAIT_VALUE(admitted, sides[answerer]->endgame(_game, u"admit"_s, answerer));
        QVERIFY(admitted.result);
        found.clear();
        recordPlaces(found);
        QCOMPARE(found.size(), 2);
        // The joined lines are shown on failure, because a bare false from none_of() wouldn't tell
        // which box still holds the proposal.
        QVERIFY2(std::none_of(found.cbegin(), found.cend(), [](const QString& p) { return p.contains(u"終局案"_s); }),
                 qPrintable(found.join(u'\n')));
        AWAIT_VALUE(proposerInbox, sides[proposer]->inboxData(names[proposer]));
        QCOMPARE(recordRows(proposerInbox, _game).size(), 1);
        QVERIFY(recordRows(proposerInbox, _game).at(0).unread);
        // The full-width bracket after 終局 matters: it opens the result in the title and tells it
        // from the proposal's 終局案.
        QVERIFY(recordRows(proposerInbox, _game).at(0).title.startsWith(u"対局#%1 終局（"_s.arg(_game)));
    }

    // The user component arrives whole whether a blank was sent as "%20" or "+".
    void blanksEitherWay()
    {
        _mail.service->mailInbox().deliver(kUser, u"事務局"_s, u"お知らせ"_s, true, true);
        // The client's own calls send only the "%20" form, so both queries are written out and
        // sent through the raw call. A name read wrongly would ask for another member's inbox
        // instead of finding the one unread mail.
        for (const char* query : {"?user=%E5%A4%AA%E9%83%8E%20%E8%8A%B1", "?user=%E5%A4%AA%E9%83%8E+%E8%8A%B1"}) {
            AWAIT_VALUE(reply, _mail.me->_getJson(u"/api/mail/inbox"_s + QLatin1String(query)));
            KV_COMPARE_JSON(reply["unread"], Json(1));
        }
    }

    // The queue comes back as it was stored, key order and all.
    void queueThroughTheService()
    {
        {
            AWAIT_VALUE(empty, _mail.me->queueLoad(kUser));
            // An empty queue must come as a value without items; none would mean that the load
            // failed.
            QVERIFY(empty && empty->items.isEmpty());
        }
        const QList<Json> items{
            mail_game_core::moveDraftToJson({_game, 1, 2, 2, 40, false, false, MailLines{{{3, 3}, {4, 4}}}, u"次郎"_s}),
            parsed(R"({"kind":"mail","to":"次郎","title":"","body":"b","game_id":0})")};
        const Json compose = mail_game_core::composeToJson(u"書きかけ"_s, 0, u""_s, u"次郎"_s);
        AWAIT_VALUE(rev, _mail.me->queueSave(kUser, items, compose));
        // A save that worked returns a revision above 0; none would mean that it failed.
        QVERIFY(rev && *rev > 0);
        AWAIT_VALUE(loaded, _mail.me->queueLoad(kUser));
        QVERIFY(loaded);
        // Puts the items and the compose area of both sides into the same shape, so that the game
        // core's own comparison can be used on them.
        const auto document = [](const QList<Json>& list, const Json& area) {
            return Json{{"items", listJson(list)}, {"compose", area}};
        };
        QVERIFY(mail_game_core::sameQueuePayload(document(loaded->items, loaded->compose), document(items, compose)));
        // Equal Json is not enough for the mail room, which works with drafts: the stored item
        // must also turn back into a draft with the same anticipation.
        const Outcome<MailMoveDraft> draft = mail_game_core::moveDraftFromJson(loaded->items.at(0));
        QVERIFY(draft.ok() && draft.value().anticipation == MailLines({{{3, 3}, {4, 4}}}));
        // The revision told to the client has to be the one the service keeps.
        KV_COMPARE_JSON(_mail.service->mailQueue().stored(kUser)["rev"], Json(*rev));
        // Asked through the raw call because queueLoad() turns a refusal into none, which would
        // hide the 403 expected here.
        AWAIT_FAILURE(other, _mail.them->_getJson(u"/api/mail/queue?"_s + kUserQuery));
        QCOMPARE(other.status, 403);
    }

    // A confirmed endgame proposal waits as a pending send; a finished game is listed.
    void pendingAndFinishedGames()
    {
        // Black passes before white; the list's order is the order of play.
        for (const auto& [client, colour] : {std::pair{_mail.me.get(), 1}, std::pair{_mail.them.get(), 2}}) {
            AWAIT_VALUE(passed, client->pass(_game, colour, 1));
            Q_UNUSED(passed);
        }
        {
            // Both propose but only black confirms, so exactly one side has something waiting to
            // be sent.
            AWAIT_VALUE(proposed, _mail.me->endgame(_game, u"propose"_s, 1));
            Q_UNUSED(proposed);
            AWAIT_VALUE(other, _mail.them->endgame(_game, u"propose"_s, 2));
            Q_UNUSED(other);
            AWAIT_VALUE(confirmed, _mail.me->endgame(_game, u"confirm"_s, 1));
            Q_UNUSED(confirmed);
        }
        {
            AWAIT_VALUE(pending, _mail.me->pendingSends(kUser));
            QVERIFY(pending);
            QCOMPARE(pending->size(), 1);
            QCOMPARE(pending->at(0).gameId, _game);
            QCOMPARE(pending->at(0).color, 1);
            QCOMPARE(pending->at(0).opponent, u"次郎"_s);
            // The other side gets an empty list and not none, which would stand for a failed call.
            AWAIT_VALUE(none, _mail.them->pendingSends(u"次郎"_s));
            QVERIFY(none && none->isEmpty());
        }
        // Ends the game while black's confirmed proposal is still waiting, so the last check can
        // show that a finished game leaves no pending send.
        AWAIT_VALUE(resigned, _mail.them->resign(_game, 2));
        Q_UNUSED(resigned);
        AWAIT_VALUE(finished, _mail.me->finishedData(kUser));
        QCOMPARE(finished.games.size(), 1);
        const MailFinishedGame& g = finished.games.at(0);
        QCOMPARE(g.gameId, _game);
        // The colour and the opponent are told from the side of the member who asks, here black.
        QCOMPARE(g.myColor, 1);
        QCOMPARE(g.opponent, u"次郎"_s);
        // Two passes and no stone: no move, as the replay counts them.
        QCOMPARE(g.moves, 0);
        QCOMPARE(g.resultLabel, u"黒の中押し勝ち"_s);
        QVERIFY(!g.eTime.isEmpty());
        QCOMPARE(finished.profiles.keys(), (QStringList{kUser, u"次郎"_s}));
        AWAIT_VALUE(left, _mail.me->pendingSends(kUser));
        QVERIFY(left && left->isEmpty());
    }

    // The finished box words each way a game ends; one ended by agreement by its count.
    void finishedLabels_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("label");
        QTest::newRow("resign") << QByteArray(R"({"reason":"resign","winner":"black"})") << u"黒の中押し勝ち"_s;
        // A margin with half a point is worded as whole points and a half: 353.5 gives 353目半.
        QTest::newRow("agreed") << QByteArray(R"({"reason":"双方合意","winner":"black","margin":353.5})")
                                << u"黒の353目半勝ち"_s;
        // A margin of 0.5 has no whole points, so the label is 半目 without a leading 0.
        QTest::newRow("counted by half a point")
            << QByteArray(R"({"reason":"score","winner":"white","margin":0.5})") << u"白の半目勝ち"_s;
        // A draw is told by the winner field, even though the reason is the same agreement as in a
        // counted win.
        QTest::newRow("agreed draw") << QByteArray(R"({"reason":"双方合意","winner":"draw"})") << u"持碁"_s;
        QTest::newRow("held") << QByteArray(R"({"reason":"held","arbitration_by":"black"})") << u"審判預かり"_s;
        QTest::newRow("no result") << QByteArray(R"({"reason":"no_result"})") << u"無勝負"_s;
    }
    void finishedLabels()
    {
        QFETCH(QByteArray, result);
        QFETCH(QString, label);
        // The state is put straight into the service, so each kind of ending can be checked
        // without playing a game to it.
        QVERIFY(_mail.service->mailGames().stage(_game, Json{{"status", "finished"}, {"result", parsed(result)}}));
        AWAIT_VALUE(finished, _mail.me->finishedData(kUser));
        QCOMPARE(finished.games.size(), 1);
        QCOMPARE(finished.games.at(0).resultLabel, label);
    }

    // A finished game's row tells the game's own time terms and as many moves as its
    // record holds stones played; the loser's clock keeps the time it used, all of it
    // after a time-out.
    void finishedGameDetails_data()
    {
        QTest::addColumn<QByteArray>("terms");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("timeLabel");
        QTest::addColumn<int>("loserMain");
        QTest::addColumn<int>("loserPeriods");
        // The terms that both ten-minute rows share, so those rows differ only in how the game
        // ends.
        const QByteArray tenMinutes = R"({"time_method":"mochi","main_time":600,"byoyomi":30,"byoyomi_periods":3})";
        // The loser's one timed action is resigning after 40 seconds: 600 - 40 leaves 560 of main
        // time, and the 3 periods aren't touched.
        QTest::newRow("ten minutes, resigned") << tenMinutes << u"resign"_s << u"持ち時間10分・秒読み30秒3回"_s << 600 - 40 << 3;
        QTest::newRow("ten minutes, out of time") << tenMinutes << u"timeout"_s << u"持ち時間10分・秒読み30秒3回"_s << 0 << 0;
        // Empty terms stand for the default of seven days, 604,800 seconds. After 40 seconds
        // 604,760 remain, and there are no byo-yomi periods.
        QTest::newRow("seven days, resigned") << QByteArray() << u"resign"_s << u"持ち時間7日"_s << 7 * 86'400 - 40 << 0;
        QTest::newRow("seven days, out of time") << QByteArray() << u"timeout"_s << u"持ち時間7日"_s << 0 << 0;
        // There is no main time here. Of the 40 seconds, 30 are covered by the byo-yomi and the
        // other 10 begin one of the ten 60-second thinking periods, which leaves 9.
        QTest::newRow("nhk") << QByteArray(R"({"time_method":"nhk","byoyomi":30,"think_time":60,"think_number":10})")
                             << u"resign"_s << u"ＮＨＫ方式・秒読み30秒・考慮時間60秒10回"_s << 0 << 9;
        // An unlimited game marks its main time with -1, and the 40 seconds take nothing from it.
        QTest::newRow("unlimited") << QByteArray(R"({"time_method":"unlimited"})") << u"resign"_s << u"時間無制限"_s
                                   << -1 << 0;
    }
    void finishedGameDetails()
    {
        QFETCH(QByteArray, terms);
        QFETCH(QString, ending);
        QFETCH(QString, timeLabel);
        QFETCH(int, loserMain);
        QFETCH(int, loserPeriods);
        // A game of its own, because the one from init() has fixed terms. An empty Json asks for
        // the default terms.
        const qint64 game = _mail.service->mailGames().create(kUser, u"次郎"_s, 9, 6.5, u"free"_s,
                                                              terms.isEmpty() ? Json() : parsed(terms));
        // Black plays, white passes, black plays; white to move then resigns or runs out.
        {
            // Black's two moves use 5 seconds each, which is the 10 taken from the winner's main
            // time in the last check. White's pass uses 0, so only the ending counts against the
            // loser.
            AWAIT_VALUE(one, _mail.me->play(game, 1, 2, 2, {}, 5));
            Q_UNUSED(one);
            AWAIT_VALUE(two, _mail.them->pass(game, 2, 0));
            Q_UNUSED(two);
            AWAIT_VALUE(three, _mail.me->play(game, 1, 6, 6, {}, 5));
            Q_UNUSED(three);
        }
        if (ending == u"resign") {
            AWAIT_VALUE(resigned, _mail.them->resign(game, 2, 40));
            QVERIFY(resigned.result);
        } else {
            AWAIT_VALUE(timedOut, _mail.them->reportTimeout(game, 2, 600));
            QVERIFY(timedOut.result);
        }
        AWAIT_VALUE(finished, _mail.me->finishedData(kUser));
        // The row is looked up by id, so the test doesn't depend on where the game stands in the
        // list.
        const auto row = std::find_if(finished.games.cbegin(), finished.games.cend(),
                                      [game](const MailFinishedGame& g) { return g.gameId == game; });
        // Checked before the iterator is used, as the end of the list can't be read.
        QVERIFY(row != finished.games.cend());
        QCOMPARE(row->timeLabel, timeLabel);
        // The row counts the two stones, while the history below also holds the pass and so has 3
        // entries.
        QCOMPARE(row->moves, 2);
        AWAIT_VALUE(view, _mail.me->gameView(game));
        QCOMPARE(view.snapshot.history.size(), 3);
        // For a time-out both the main time and the periods must be 0, whatever the terms gave at
        // the start.
        QCOMPARE(view.snapshot.clockWhite.main, loserMain);
        QCOMPARE(view.snapshot.clockWhite.periods, loserPeriods);
        // The winner's clock keeps what its moves used.
        if (loserMain >= 0 && !terms.contains("nhk"))
            QCOMPARE(view.snapshot.clockBlack.main, (terms.isEmpty() ? 7 * 86'400 : 600) - 10);
    }

    // A designated game runs under the time terms both sides agreed, whatever its method,
    // and a move's seconds come off its clock as the method counts them.
    void designatedGamesKeepTheirTerms_data()
    {
        // The columns fall into three groups: the agreed terms, what a fresh snapshot must say of
        // them, and black's clock after one move of the given seconds.
        QTest::addColumn<QByteArray>("terms");
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("main");
        QTest::addColumn<int>("periods");
        QTest::addColumn<int>("consider");
        QTest::addColumn<int>("extra");
        QTest::addColumn<bool>("unlimited");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("mainAfter");
        QTest::addColumn<int>("periodsAfter");
        const QByteArray mochi = R"({"size":9,"time_method":"mochi","main_time":2400,"byoyomi":60,"byoyomi_periods":3})";
        const QByteArray shortMochi = R"({"size":9,"time_method":"mochi","main_time":60,"byoyomi":30,"byoyomi_periods":3})";
        const QByteArray nhk = R"({"size":13,"time_method":"nhk","main_time":0,"byoyomi":30,)"
                               R"("byoyomi_periods":5,"think_time":60,"think_number":5})";
        const QByteArray unlimited = R"({"size":19,"time_method":"unlimited","main_time":0,"byoyomi":0,)"
                                     R"("byoyomi_periods":0})";
        // 100 seconds come off 2,400 and leave 2,300; the periods aren't reached.
        QTest::newRow("mochi, in main time") << mochi << u"mochi"_s << 2400 << 3 << 60 << 60 << false << 100 << 2300 << 3;
        // 85 seconds use up the 60 of main time and 25 of the first 30-second period. A period
        // that isn't used up is not lost, so 3 remain.
        QTest::newRow("mochi, into the first period") << shortMochi << u"mochi"_s << 60 << 3 << 30 << 30 << false << 85 << 0 << 3;
        // 95 seconds run 35 past the main time. That is one full period of 30 and 5 seconds of the
        // next, so 2 remain.
        QTest::newRow("mochi, one period used") << shortMochi << u"mochi"_s << 60 << 3 << 30 << 30 << false << 95 << 0 << 2;
        // 29 seconds stay within the 30 that each move has for free, so no thinking period is
        // spent.
        QTest::newRow("nhk, within the byo-yomi") << nhk << u"nhk"_s << 0 << 5 << 30 << 60 << false << 29 << 0 << 5;
        // 100 seconds run 70 past the free 30. That takes one thinking period of 60 and begins a
        // second, and a begun one counts: 5 - 2 leaves 3.
        QTest::newRow("nhk, two thinking periods") << nhk << u"nhk"_s << 0 << 5 << 30 << 60 << false << 100 << 0 << 3;
        // Main time is -1 before and after the move, with no periods and no seconds per period.
        QTest::newRow("unlimited") << unlimited << u"unlimited"_s << -1 << 0 << 0 << 0 << true << 100 << -1 << 0;
    }
    void designatedGamesKeepTheirTerms()
    {
        QFETCH(QByteArray, terms);
        QFETCH(QString, method);
        QFETCH(int, main);
        QFETCH(int, periods);
        QFETCH(int, consider);
        QFETCH(int, extra);
        QFETCH(bool, unlimited);
        QFETCH(int, seconds);
        QFETCH(int, mainAfter);
        QFETCH(int, periodsAfter);
        const Json conds = parsed(terms);
        // 次郎 confirms the very conditions that were applied for, so the game is made at once, with
        // no counter-offer in between.
        AWAIT_VALUE(applied, _mail.me->designateApply(conds, kUser, u"free"_s, u"次郎"_s));
        AWAIT_VALUE(matched, _mail.them->designateConfirm(conds, applied["designate_id"].get<qint64>(), u"次郎"_s));
        KV_COMPARE_JSON(matched["matched"], Json(true));
        const qint64 game = matched["game_id"].get<qint64>();
        AWAIT_VALUE(seen, _mail.me->snapshot(game, 1));
        QCOMPARE(seen.size, conds["size"].get<int>());
        QCOMPARE(seen.timeMethod, method);
        QCOMPARE(seen.clockBlack.main, main);
        QCOMPARE(seen.clockWhite.main, main);
        QCOMPARE(seen.clockBlack.periods, periods);
        // These seconds come from the byo-yomi. The extra seconds below equal them under mochi,
        // but are the thinking time under nhk: 30 and 60 in these rows.
        QCOMPARE(seen.considerSec, consider);
        QCOMPARE(seen.extraSec, extra);
        // The agreed main time is never negative: the -1 of an unlimited clock is compared as 0,
        // the value the conditions gave.
        QCOMPARE(seen.mainTimeAgreed, std::optional<int>(std::max(main, 0)));
        QCOMPARE(seen.unlimited, unlimited);
        if (method == u"nhk")
            QCOMPARE(seen.thinkNumber, 5);
        AWAIT_VALUE(started, _mail.me->start(game, 1));
        Q_UNUSED(started);
        AWAIT_VALUE(played, _mail.me->play(game, 1, 2, 2, {}, seconds));
        Q_UNUSED(played);
        // Read again from the service, since the earlier snapshot shows the clocks before the
        // move.
        AWAIT_VALUE(after, _mail.me->snapshot(game, 1));
        QCOMPARE(after.clockBlack.main, mainAfter);
        QCOMPARE(after.clockBlack.periods, periodsAfter);
        // The move's time comes off the clock of the side that played; the opponent's stays full.
        QCOMPARE(after.clockWhite.main, main);
    }

    // Seeks meet, designations go back and forth and become games.
    void seeksAndDesignations()
    {
        const Json conds = parsed(kConds);
        {
            // Nobody else is seeking yet, so all 3 wanted games remain open and none has been
            // made.
            AWAIT_VALUE(first, _mail.me->mailSeek(3, conds, kUser, u"friendly"_s));
            KV_COMPARE_JSON(first, parsed(R"({"ok":true,"remaining":3,"count":0,"ongoing":0})"));
            // 次郎 wants one game under the same conditions and kind. It is met at once by the
            // waiting seek: count 1, remaining 0.
            AWAIT_VALUE(met, _mail.them->mailSeek(1, conds, u"次郎"_s, u"friendly"_s));
            KV_COMPARE_JSON(met, parsed(R"({"ok":true,"remaining":0,"count":1,"ongoing":1})"));
        }
        {
            // Of the 3 games asked for, one is now running and 2 are still open. The kind limits
            // the count to friendly games.
            AWAIT_VALUE(status, _mail.me->mailApplyStatus(kUser, u"friendly"_s));
            KV_COMPARE_JSON(status, parsed(R"({"apply_count":3,"ongoing":1,"remaining":2})"));
            AWAIT_VALUE(all, _mail.me->mailApplyStatus(kUser));
            KV_COMPARE_JSON(all["ongoing"], Json(2));  // the free game of the fixture as well
            AWAIT_VALUE(seeks, _mail.me->mailSeeks(kUser));
            QCOMPARE(seeks.size(), 1);
            // The seek is still listed because 2 of its games were unmet, so it can be withdrawn.
            AWAIT_VALUE(cancelled, _mail.me->mailSeekCancel(seeks.at(0)["seek_id"].get<qint64>(), kUser));
            QCOMPARE(cancelled, 1);
            // Cancelling the same seek again is no failure; the count of 0 says that nothing was
            // left to cancel.
            AWAIT_VALUE(again, _mail.me->mailSeekCancel(seeks.at(0)["seek_id"].get<qint64>(), kUser));
            QCOMPARE(again, 0);
            AWAIT_VALUE(inbox, _mail.them->inboxData(u"次郎"_s));
            QCOMPARE(inbox.messages.size(), 1);
            // The game made from the seek already has a record row in 次郎's inbox before any move.
            // Its id is above that of the game from init(), so it is a new game.
            QVERIFY(inbox.messages.at(0).hasKifu && inbox.messages.at(0).gameId > _game);
        }
        {
            AWAIT_VALUE(applied, _mail.me->designateApply(conds, kUser, u"free"_s, u"次郎"_s));
            const qint64 id = applied["designate_id"].get<qint64>();
            // The designated member sees the application as received and has to answer it.
            AWAIT_VALUE(theirs, _mail.them->designateStatus(u"次郎"_s));
            KV_COMPARE_JSON(theirs["received"], Json(1));
            KV_COMPARE_JSON(theirs["items"][0]["opponent"], Json("太郎 花"));
            KV_COMPARE_JSON(theirs["items"][0]["my_turn"], Json(true));
            // Confirming with other terms, here a main time of 3,600 instead of 2,400, is a
            // counter-offer: the reply says "changed" and no game is made yet.
            Json changed = conds;
            changed["main_time"] = 3600;
            AWAIT_VALUE(answered, _mail.them->designateConfirm(changed, id, u"次郎"_s));
            KV_COMPARE_JSON(answered["changed"], Json(true));
            // The counter-offer turns the roles round: the member who applied now has one
            // designation received and none applied for.
            AWAIT_VALUE(mine, _mail.me->designateStatus(kUser));
            KV_COMPARE_JSON(mine["received"], Json(1));
            KV_COMPARE_JSON(mine["applied"], Json(0));
            // The match needs the changed terms, as those are now on the table, under the same
            // designation id.
            AWAIT_VALUE(matched, _mail.me->designateConfirm(changed, id, kUser));
            KV_COMPARE_JSON(matched["matched"], Json(true));
            QVERIFY(_mail.service->mailGames().facts(matched["game_id"].get<qint64>()));
            // A designation that became a game is used up, so it can no longer be cancelled.
            AWAIT_FAILURE(gone, _mail.me->designateCancel(id, kUser));
            QCOMPARE(gone.status, 404);
        }
        {
            // Adding returns the whole list of names after the change, while the listing below
            // returns an object for each contact.
            AWAIT_VALUE(added, _mail.me->designateContactAdd(u"次郎"_s, kUser));
            QCOMPARE(added, QStringList{u"次郎"_s});
            AWAIT_VALUE(contacts, _mail.me->designateContacts(kUser));
            KV_COMPARE_JSON(contacts.at(0)["name"], Json("次郎"));
            AWAIT_VALUE(removed, _mail.me->designateContactRemove(u"次郎"_s, kUser));
            QVERIFY(removed.isEmpty());
        }
    }
};

// Stands after the class because it needs the complete type. The .moc include that follows brings
// in the meta-object code, which a Q_OBJECT class defined in a source file needs in order to link.
KORVANE_TEST(TestMailRoomCalls)
#include "test_mail_room_calls.moc"
