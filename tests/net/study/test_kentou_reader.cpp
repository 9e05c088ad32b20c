/*
 * Feeds hand-written frames to a study client over the rig's server side and compares what the
 * client posts, which the probe logs as "stream:text" entries. A sentinel frame sent behind the
 * tested one marks where its effects end, so a test can also prove that nothing was posted. Server
 * rig, client, probe and game id are shared by the tests and built anew for each data row, and the
 * join has to finish before a test sends anything. Tables of frames and expected entries drive
 * most of the tests; the last one sends seeded random damage instead.
 */
#include "net/api/kv_relogin.h"
#include "net/study/kentou_client.h"
#include "net/study/study_bounds.h"
#include "support/study_rig.h"
#include "support/test_registry.h"
#include "support/texts.h"

#include <QRandomGenerator>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// It must pass the client unchanged, since it is found again by its exact text, and it must differ
// from the tested frames, because entriesOf strips each entry equal to it.
const QString kReaderSentinel = uR"({"type":"kaiwa","by":"番人","text":"終わり"})"_s;

// Frames of every kind the link reads, for the random test to break.
const QStringList kReaderFrames{
    uR"({"type":"joined","snapshot":{"game":{"size":19,"moves":[["B",3,3]]},"signal":{"state":"free"}},"role":"join"})"_s,
    uR"({"type":"signal","state":"busy","holder":"白石花子","remaining":7})"_s,
    uR"({"type":"variation_added","id":"v1","parent":"R","moves":[["B",3,3]],"comment":"","from_move":4,"by":"a"})"_s,
    uR"({"type":"variation_deleted","id":"v1","from_move":2,"by":"a"})"_s,
    uR"({"type":"comment_set","move_no":3,"text":"好手"})"_s,
    uR"({"type":"op","op":{"act":"mark","t":"CR","points":[[1,2]],"pos":"R:3"}})"_s,
    uR"({"type":"members","members":[{"name":"a","role":"watch"}]})"_s,
    uR"({"type":"ai_pro","jobs":[{"id":5,"status":"done"}]})"_s,
    uR"({"type":"ai_pro_reply","req":1,"ok":true,"body":{}})"_s,
    uR"({"type":"join_denied","reason":"observe_denied"})"_s,
    uR"({"type":"error","error":"権限がありません"})"_s,
};

// One frame of the list, broken in one of several ways (or left whole).
QString readerMutant(QRandomGenerator& random)
{
    // bounded(n) yields 0 to n - 1, so the index fits as long as the list is not empty.
    QString frame = kReaderFrames[random.bounded(int(kReaderFrames.size()))];
    // The draw gives 0 to 7. Seven values have a case of their own and 7 falls to the default, so
    // roughly one frame in eight stays whole.
    switch (random.bounded(8)) {
    case 0:
        // Keeps 0 to size - 1 characters, so at least the closing brace is lost and the frame may
        // even be empty.
        return frame.left(random.bounded(int(frame.size())));
    case 1: {
        // Mostly characters that carry meaning in JSON, plus a lone high surrogate, which is not
        // valid UTF-16 by itself.
        static const QString kBytes = uR"({}[]",:0-9eE.truetnull\ 碁)"_s + QChar(0xD800);
        // One to five characters are overwritten in place. The length stays the same, and a draw
        // may hit the same place twice or put back the character already there.
        for (int i = random.bounded(1, 6); i > 0; --i)
            frame[random.bounded(int(frame.size()))] = kBytes[random.bounded(int(kBytes.size()))];
        return frame;
    }
    case 2: {
        // Wraps the frame in 1 to 59 lists, so the outermost value is a list and no longer an
        // object.
        const int depth = random.bounded(1, 60);
        return QString(depth, u'[') + frame + QString(depth, u']');
    }
    case 3:
        return u"{\"type\":\"kaiwa\",\"by\":\"x\",\"text\":\""_s
            + QString(random.bounded(60000, 70000), u'a') + u"\"}"_s;
    case 4: {
        // The range of 7000 to 9999 entries reaches to both sides of the 8001 that
        // messagesPassAsTheyCome uses for its overlong list.
        QStringList entries(random.bounded(7000, 10000), u"{}"_s);
        return uR"({"type":"members","members":[)"_s + entries.join(u',') + u"]}"_s;
    }
    case 5: {
        // Numbers that are awkward to convert: too large for a double, outside the 64-bit integers
        // on either side, a negative zero and a fraction.
        static const QStringList kNumbers{u"1e999"_s, u"123456789012345678901234567890"_s, u"-0"_s, u"1.5"_s,
                                          u"18446744073709551616"_s, u"-9223372036854775809"_s};
        return uR"({"type":"ai_pro_reply","req":)"_s + kNumbers[random.bounded(int(kNumbers.size()))] + u"}"_s;
    }
    case 6:
        // The frame stays valid JSON but loses its "type" key. replace() edits the local copy, so
        // the shared list is untouched.
        return frame.replace(u"\"type\""_s, u"\"tyep\""_s);
    default:
        return frame;
    }
}

}  // namespace

// Qt Test calls init and cleanup around each data row, so a row cannot see the client state or log
// that another row left behind.
class TestKentouReader : public QObject {
    Q_OBJECT
private:
    // The members stand in the order they are built: the client connects to the rig and the probe
    // watches the client.
    std::unique_ptr<GameLinkRig> _rig;
    std::unique_ptr<KentouClient> _client;
    std::unique_ptr<StudyProbe> _probe;
    QString _game;

    // The reference points into the rig, so it is good only between init and cleanup.
    StudySide& studies() { return _rig->service->studies(); }

    // The entries that `frame` adds, once the sentinel behind it has come.
    QStringList entriesOf(const QString& frame)
    {
        // Entries from the join or from an earlier call would otherwise count as effects of this
        // frame.
        _probe->log.clear();
        studies().sendRaw(_game, frame);
        // Has to go out second: its arrival shows that the client is done with the frame before
        // it.
        studies().sendRaw(_game, kReaderSentinel);
        // On a timeout the marker text is returned in place of entries, so the caller's comparison
        // fails with a readable reason.
        if (!waitUntil([&] { return _probe->log.contains(u"event:"_s + kReaderSentinel); }, 5000))
            return {u"<no sentinel>"_s};
        QStringList entries = _probe->log;
        entries.removeAll(u"event:"_s + kReaderSentinel);
        return entries;
    }

    // A new client refused with `denial`; the refusals it posts.
    QStringList refusalsOf(const Json& denial, bool withToken)
    {
        // A game and client of its own keep the denial away from the connection that init set up
        // on _game.
        const QString game = _rig->newGame();
        studies().faults(game).denial = denial;
        KentouClient client(studyUrl(*_rig));
        // The probe is attached before connect(), so that no early refusal is missed. Being
        // declared after the client, it is also destroyed first.
        StudyProbe probe(client);
        client.connect(game, QString(), withToken ? _rig->watcherToken : QString(), _rig->watcher.name);
        if (!waitUntil([&] { return !probe.log.isEmpty(); }))
            return {u"<nothing>"_s};
        // Stays a little longer after the first entry, so that a second, unwanted one would still
        // land in the log and fail the caller's one-entry comparison.
        QTest::qWait(40);
        return probe.log;
    }

private slots:
    void init()
    {
        _rig = std::make_unique<GameLinkRig>();
        QVERIFY(_rig->listening);
        // Done before a client exists. The refusals row "no renewal at hand" expects the expired
        // text with the renewal state left by this call.
        KvRelogin::end();
        _client = std::make_unique<KentouClient>(studyUrl(*_rig));
        // The probe must be listening before connect(), because the wait below looks for an entry
        // that the join itself produces.
        _probe = std::make_unique<StudyProbe>(*_client);
        _game = _rig->newGame();
        _client->connect(_game, QString(), _rig->watcherToken, _rig->watcher.name);
        // Without this wait, late entries of the join could slip in after entriesOf clears the log
        // and spoil an exact comparison.
        QVERIFY(waitUntil([&] { return !_probe->events("members").isEmpty(); }));
    }
    // Takes down in the reverse order of init. reset() on an empty pointer does nothing, so this
    // also works when init stopped half way.
    void cleanup()
    {
        _probe.reset();
        _client.reset();
        _rig.reset();
    }

    // A "joined" answer becomes a new map of fixed keys; the snapshot's signal object, when
    // there is one, comes first.
    void joinedAnswers_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("role");
        // Missing keys turn into null, except "role", which becomes "join", and "notice", which
        // becomes an empty text.
        QTest::newRow("bare") << uR"({"type":"joined"})"_s
                              << QStringList{uR"(event:{"type":"joined","snapshot":null,"role":"join","members":null,)"
                                             uR"("can_kaiwa":null,"kaiwa_why":null,"text_menu_only":null,"can_text":null,)"
                                             uR"("ai_pro":null,"notice":""})"_s}
                              << u"join"_s;
        // "extra" goes while the unknown "x" inside the snapshot stays. A false "ai_pro" remains
        // false, and only the null "notice" is replaced by an empty text.
        QTest::newRow("signal first, other keys dropped")
            << uR"({"extra":1,"type":"joined","notice":null,"ai_pro":false,"role":"edit","members":[],)"
               uR"("snapshot":{"x":1,"signal":{"state":"free"}},"kaiwa_why":"無料会員です","can_kaiwa":false})"_s
            << QStringList{uR"(signal:{"state":"free"})"_s,
                           uR"(event:{"type":"joined","snapshot":{"x":1,"signal":{"state":"free"}},"role":"edit",)"
                           uR"("members":[],"can_kaiwa":false,"kaiwa_why":"無料会員です","text_menu_only":null,)"
                           uR"("can_text":null,"ai_pro":false,"notice":""})"_s}
            << u"edit"_s;
        // Only an object is posted as a signal of its own; the text "busy" just stays inside the
        // snapshot.
        QTest::newRow("a signal that is no object") << uR"({"type":"joined","snapshot":{"signal":"busy"},"role":"watch"})"_s
                                                    << QStringList{uR"(event:{"type":"joined","snapshot":{"signal":"busy"},)"
                                                                   uR"("role":"watch","members":null,"can_kaiwa":null,)"
                                                                   uR"("kaiwa_why":null,"text_menu_only":null,)"
                                                                   uR"("can_text":null,"ai_pro":null,"notice":""})"_s}
                                                    << u"watch"_s;
        // The number 7 becomes the role text "7", whereas "notice" keeps its number 5 and the
        // snapshot its list.
        QTest::newRow("values of other kinds as received")
            << uR"({"type":"joined","snapshot":[1],"role":7,"notice":5})"_s
            << QStringList{uR"(event:{"type":"joined","snapshot":[1],"role":"7","members":null,"can_kaiwa":null,)"
                           uR"("kaiwa_why":null,"text_menu_only":null,"can_text":null,"ai_pro":null,"notice":5})"_s}
            << u"7"_s;
        QTest::newRow("a role that is no text") << uR"({"type":"joined","role":{"a":1}})"_s
                                                << QStringList{uR"(event:{"type":"joined","snapshot":null,"role":"join",)"
                                                               uR"("members":null,"can_kaiwa":null,"kaiwa_why":null,)"
                                                               uR"("text_menu_only":null,"can_text":null,"ai_pro":null,)"
                                                               uR"("notice":""})"_s}
                                                << u"join"_s;
    }
    void joinedAnswers()
    {
        QFETCH(QString, frame);
        QFETCH(QStringList, entries);
        QFETCH(QString, role);
        QCOMPARE(entriesOf(frame), entries);
        // Read after entriesOf, whose wait ensures that the client has taken in the frame.
        QCOMPARE(_client->role(), role);
    }

    // Edit-right signals and the ten room events pass as they come; anything else is
    // dropped without a word.
    void messagesPassAsTheyCome_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("entry");  // empty: dropped
        // The expected entry is built from the frame's own text, so a changed key order or spacing
        // would fail the row as well.
        const auto passes = [](const char* name, const char* stream, const QString& frame) {
            QTest::newRow(name) << frame << QString::fromLatin1(stream) + u':' + frame;
        };
        passes("signal", "signal", uR"({"type":"signal","state":"busy","holder":"白石花子","remaining":3})"_s);
        passes("signal of any form", "signal", uR"({"type":"signal"})"_s);
        // The rows pick shared frames by index, so a frame inserted into or moved within
        // kReaderFrames changes what they test.
        passes("variation_added", "event", kReaderFrames[2]);
        passes("variation_deleted", "event", kReaderFrames[3]);
        passes("comment_set", "event", kReaderFrames[4]);
        passes("ref_comment_set", "event", uR"({"type":"ref_comment_set","ref_id":"v1","text":"x"})"_s);
        passes("op", "event", kReaderFrames[5]);
        passes("navigated", "event", uR"({"type":"navigated","anything":[1]})"_s);
        passes("moves", "event", uR"({"type":"moves","moves":[["B",3,3],["W",4,4]]})"_s);
        passes("kaiwa", "event", uR"({"type":"kaiwa","by":"a","text":"b"})"_s);
        passes("members", "event", kReaderFrames[6]);
        passes("ai_pro", "event", kReaderFrames[7]);
        passes("type after the fields", "event", uR"({"moves":[],"type":"moves"})"_s);
        // Texts are held by the frame alone: their readers cut them.
        passes("a long text", "event", u"{\"type\":\"kaiwa\",\"by\":\"a\",\"text\":\""_s + QString(60001, u'a') + u"\"}"_s);
        const auto dropped = [](const char* name, const QString& frame) { QTest::newRow(name) << frame << QString(); };
        dropped("unknown type", uR"({"type":"pong"})"_s);
        dropped("type of another kind", uR"({"type":["op"]})"_s);
        dropped("no type", uR"({"op":{"act":"mark"}})"_s);
        dropped("not an object", uR"(["op"])"_s);
        dropped("not JSON", u"{\"type\":\"op\""_s);
        // The type is a known one, but 1e400 exceeds the largest double, about 1.8e308, and the
        // whole frame is dropped.
        dropped("a real beyond the doubles", uR"({"type":"op","op":1e400})"_s);
        // The client has made no request here, so number 1 matches nothing that is waiting.
        dropped("an unanswered reply", uR"({"type":"ai_pro_reply","req":1})"_s);
        // Well-formed JSON with a known type: 40 nested lists inside the object are what gets it
        // dropped.
        dropped("too deep", uR"({"type":"op","op":)"_s + QString(40, u'[') + QString(40, u']') + u"}"_s);

        dropped("too long a list",
                uR"({"type":"moves","moves":[)"_s + QStringList(8001, u"0"_s).join(u',') + u"]}"_s);
    }
    void messagesPassAsTheyCome()
    {
        QFETCH(QString, frame);
        QFETCH(QString, entry);
        // An empty entry stands for an empty list, not for a list holding one empty text. As the
        // sentinel must still arrive, a dropped frame is also shown to leave the link reading.
        QCOMPARE(entriesOf(frame), entry.isEmpty() ? QStringList() : QStringList{entry});
    }

    // A Japanese error text is shown as it is, two exact English texts give kUpdate, and the rest,
    // missing or non-text values included, give kUnreachable.
    void errorTexts_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("text");
        QTest::newRow("Japanese") << uR"({"type":"error","error":"操作権限がありません"})"_s << u"操作権限がありません"_s;
        QTest::newRow("unknown type") << uR"({"type":"error","error":"unknown type"})"_s << kUpdate;
        QTest::newRow("unknown_op") << uR"({"type":"error","error":"unknown_op"})"_s << kUpdate;
        QTest::newRow("technical") << uR"({"type":"error","error":"boom"})"_s << kUnreachable;
        QTest::newRow("none") << uR"({"type":"error"})"_s << kUnreachable;
        QTest::newRow("a list") << uR"({"type":"error","error":["権限"]})"_s << kUnreachable;
        // One character over the limit. The text is Japanese, so its length alone keeps it from
        // being shown; it is replaced, not cut.
        QTest::newRow("longer than a notice")
            << u"{\"type\":\"error\",\"error\":\""_s + QString(study_bounds::kMaxNoticeChars + 1, u'碁') + u"\"}"_s
            << kUnreachable;
    }
    void errorTexts()
    {
        QFETCH(QString, frame);
        QFETCH(QString, text);
        QCOMPARE(entriesOf(frame), QStringList{u"error:"_s + text});
    }

    // A usable message wins over the reason. An empty or overlong one counts as missing, and then
    // the reason picks between the observe text and the plain one.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("denial");
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<QString>("text");
        const QString observe = u"この対局室の対局は観戦（検討）できません。"_s;
        const QString plain = u"検討に参加できません。"_s;
        QTest::newRow("observe_denied") << QByteArray(R"({"type":"join_denied","reason":"observe_denied"})") << true
                                        << observe;
        QTest::newRow("observe_denied with an empty message")
            << QByteArray(R"({"type":"join_denied","reason":"observe_denied","message":""})") << true << observe;
        QTest::newRow("a message") << QByteArray(R"({"type":"join_denied","reason":"observe_denied","message":"満員です"})")
                                   << true << u"満員です"_s;
        QTest::newRow("another reason") << QByteArray(R"({"type":"join_denied","reason":"full","message":""})") << true
                                        << plain;
        QTest::newRow("a message longer than a notice")
            << QByteArray("{\"type\":\"join_denied\",\"message\":\"") + QByteArray(3 * 1001, 'x') + "\"}" << true << plain;
        QTest::newRow("no_identity without a token")
            << QByteArray(R"({"type":"join_denied","reason":"no_identity","message":"ログインしてください"})") << false
            << u"ログインしてください"_s;
        QTest::newRow("need_login without a token")
            << QByteArray(R"({"type":"join_denied","code":"need_login"})") << false << plain;
        // The same denial as in the row "no_identity without a token", but with a token the
        // server's message gives way to kExpired.
        QTest::newRow("no_identity, no renewal at hand")
            << QByteArray(R"({"type":"join_denied","reason":"no_identity","message":"ログインしてください"})") << true
            << kExpired;
    }
    void refusals()
    {
        QFETCH(QByteArray, denial);
        QFETCH(bool, withToken);
        QFETCH(QString, text);
        QCOMPARE(refusalsOf(kvjson::parse(QByteArrayView(denial)), withToken), QStringList{u"denied:"_s + text});
    }

    // A reply completes the request whose number is the whole value of its "req".
    void replyNumbers_data()
    {
        // Holds raw JSON that is spliced into the frame unquoted, so the row "text" has to bring
        // its own quotes.
        QTest::addColumn<QString>("req");
        QTest::addColumn<bool>("answers");
        QTest::newRow("1") << u"1"_s << true;
        QTest::newRow("1.9 cut to 1") << u"1.9"_s << true;
        QTest::newRow("1.0") << u"1.0"_s << true;
        QTest::newRow("text") << u"\"1\""_s << false;
        QTest::newRow("0") << u"0"_s << false;
        // This is 2^64 + 1, which would wrap round to 1 in 64 bits and wrongly answer the request.
        QTest::newRow("beyond 64 bits") << u"18446744073709551617"_s << false;
        QTest::newRow("a real beyond 64 bits") << u"1e30"_s << false;
        QTest::newRow("null") << u"null"_s << false;
    }
    void replyNumbers()
    {
        QFETCH(QString, req);
        QFETCH(bool, answers);
        // The rows that expect no answer need the server to leave this request alone, so that only
        // the frame sent below could complete it.
        studies().faults(_game).silentAiPro = 1;
        // The first request of the client that init has just made, hence number 1.
        const Pending<Json> reply = _client->aiPro(u"ai_pro_home"_s);
        // Called for its wait only; the entries are of no interest here.
        entriesOf(uR"({"type":"ai_pro_reply","req":)"_s + req + u",\"ok\":true}"_s);
        // Lets a completion that is still queued run before isDone() is read.
        QCoreApplication::processEvents();
        QCOMPARE(reply.isDone(), answers);
    }

    // Broken and oversized frames of every kind, from a fixed seed: none upsets the link,
    // which reads on.
    void randomFrames()
    {
        // The fixed seed repeats the same frames on each run. A changed frame list or order of
        // draws in readerMutant gives another sequence.
        QRandomGenerator random(20261028);
        for (int i = 0; i < 400; ++i)
            studies().sendRaw(_game, readerMutant(random));
        // Entries from mutants still under way may come in before this frame's own, so only the
        // last one is compared.
        QCOMPARE(entriesOf(kReaderFrames[4]).last(), u"event:"_s + kReaderFrames[4]);
        // Entries of other streams are let through; an event has to begin with its "type" key. The
        // failure message is cut to 80 characters because an entry can hold a text of over 60000.
        const QString typed = QStringLiteral("event:{\"type\":\"");
        for (const QString& entry : std::as_const(_probe->log))
            QVERIFY2(!entry.startsWith(u"event:"_s) || entry.startsWith(typed), qPrintable(entry.left(80)));
    }
};

KORVANE_TEST(TestKentouReader)
#include "test_kentou_reader.moc"
