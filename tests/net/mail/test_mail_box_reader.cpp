/*
 * Each raw reply in the tables is read as a whole JSON tree through fromJson and again by
 * mail_box_reader, and the results must agree. The same helpers flatten both results into one
 * text, so the tree is the reference and the rows carry no expected values. The reader runs in
 * both its forms, at once and in turns of the event loop. Two further tests pin what agreement
 * with the tree can't show: that reading in turns leaves room for timers and ends when its context
 * goes, and where the bounds cut.
 */
#include "net/api/api_bounds.h"
#include "net/mail/mail_bounds.h"
#include "net/mail/mail_box_reader.h"
#include "support/await_outcome.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// What a box's record holds, in one comparable text.
QString boxText(const MailBoxData& box)
{
    QStringList parts;
    // An absent unprocessed count is written as "none", so a reader that gives 0 for it differs
    // from one that gives nothing.
    parts << u"unread %1 unprocessed %2 dropped %3"_s.arg(box.unread)
                 .arg(box.unprocessed ? QString::number(*box.unprocessed) : u"none"_s)
                 .arg(box.dropped);
    // The body goes in by its length, not its content, with bodyCut among the four flags that
    // stand side by side as 0 or 1. A mail that has a kifu, is unread, not personal and not cut
    // shows 1100 there.
    for (const MailMessage& m : box.messages)
        parts << u"%1/%2/%3/%4/%5/%6/%7/%8/%9"_s.arg(m.id).arg(m.gameId).arg(m.from, m.to, m.title)
                     .arg(m.body.size())
                     .arg(m.createdAt, m.kind, m.trashFrom)
                 + u"/%1/%2%3%4%5/%6"_s.arg(m.gameStatus)
                       .arg(int(m.hasKifu))
                       .arg(int(m.unread))
                       .arg(int(m.personal))
                       .arg(int(m.bodyCut))
                       .arg(m.refsNo);
    for (auto it = box.profiles.cbegin(); it != box.profiles.cend(); ++it)
        parts << u"%1:%2/%3/%4/%5"_s.arg(it.key(), it->rankLabel, it->member, it->region, it->kaikyuText());
    return parts.join(u'\n');
}

// The result goes in as dumped JSON, so nested members of it count in the comparison. Of a profile
// only the rank label is compared here, unlike in boxText.
QString finishedText(const MailFinishedData& data)
{
    QStringList parts{u"dropped %1"_s.arg(data.dropped)};
    for (const MailFinishedGame& g : data.games)
        parts << u"%1/%2/%3/%4/%5/%6/%7/%8/%9"_s.arg(g.gameId).arg(g.size).arg(g.myColor).arg(g.moves)
                     .arg(g.kind, g.black, g.white, g.opponent, g.resultLabel)
                 + u"/%1/%2/%3/%4"_s.arg(g.sTime, g.eTime, g.timeLabel, kvjson::toQString(kvjson::dump(g.result)));
    for (auto it = data.profiles.cbegin(); it != data.profiles.cend(); ++it)
        parts << u"%1:%2"_s.arg(it.key(), it->rankLabel);
    return parts.join(u'\n');
}

// What the reply's tree gives: the object, its "ok", the record read from it.
struct TreeReading {
    // While this is false the other two fields keep their defaults and mean nothing; the tests
    // compare no further than this one.
    bool object = false;
    bool refused = false;
    QString record;  // "unreadable" when none
};

// This is the reference path: the text is parsed whole, within the reply bound, before a member is
// looked at. A list or a bare number at the top returns early with an empty record.
TreeReading boxFromTree(const QByteArray& text)
{
    const Json tree = kvjson::parseBounded(QByteArrayView(text), api_bounds::kReply);
    TreeReading r;
    r.object = tree.is_object();
    if (!r.object)
        return r;
    const Json* ok = kvjson::member(tree, "ok");
    // Only a real false refuses. The type is checked before the value is taken, so "ok":"false" as
    // a text is no refusal.
    r.refused = ok && ok->is_boolean() && !ok->get<bool>();
    // The record is read from a refused reply too, so refusal and record are compared
    // independently of each other.
    const std::optional<MailBoxData> box = MailBoxData::fromJson(tree);
    r.record = box ? boxText(*box) : u"unreadable"_s;
    return r;
}

TreeReading finishedFromTree(const QByteArray& text)
{
    const Json tree = kvjson::parseBounded(QByteArrayView(text), api_bounds::kReply);
    TreeReading r;
    r.object = tree.is_object();
    if (!r.object)
        return r;
    const Json* ok = kvjson::member(tree, "ok");
    r.refused = ok && ok->is_boolean() && !ok->get<bool>();
    const std::optional<MailFinishedData> data = MailFinishedData::fromJson(tree);
    r.record = data ? finishedText(*data) : u"unreadable"_s;
    return r;
}

// Joins count copies of one mail with commas: two of {} give {"messages":[{},{}]}, and a count of
// 0 gives an empty list. The text ends in exactly "]}", which a row below cuts off to append more
// entries.
QByteArray mails(int count, const QByteArray& mail)
{
    QByteArray text = R"({"messages":[)";
    for (int i = 0; i < count; ++i)
        text += (i ? "," : "") + mail;
    return text + "]}";
}

}  // namespace

// Qt Test pairs a slot with the table of the same name plus _data and runs it once for each row,
// so a new odd reply needs only a new row.
class TestMailBoxReader : public QObject {
    Q_OBJECT
private slots:
    // The one-pass reader gives what the tree of the reply gives, whatever the reply holds.
    void boxAsTheTreeReadsIt_data()
    {
        QTest::addColumn<QByteArray>("text");
        // The mail fills the members that boxText compares, apart from bodyCut, which the reply
        // doesn't carry. In the raw literal \n stays two characters, so the readers get a JSON
        // escape to decode.
        const QByteArray full =
            R"({"id":12,"game_id":500,"from":"次郎","to":"太郎","title":"対局#500 黒番","body":"よろしく\nお願いします",)"
            R"("created_at":"2026-12-14 21:00:00","kind":"friendly","has_kifu":true,"unread":true,"personal":false,)"
            R"("trash_from":"inbox","game_status":"playing","refs_no":3,"my_turn":true})";
        QTest::newRow("a box") << QByteArray(R"({"ok":true,"messages":[)" + full + "," + full
                                             + R"(],"unread":2,"unprocessed":1,"profiles":{"次郎":{"rank_label":"三段",)"
                                               R"("member":"正会員","region":"東京都","klass":4,"kaikyu_p":true}}})");
        QTest::newRow("empty object") << QByteArray("{}");
        // Numbers come as text, with a fraction, with blanks around them, as null, list or object,
        // and once with 30 digits, far past the 20 that 64 bits can hold.
        QTest::newRow("lenient numbers")
            << QByteArray(R"({"messages":[{"id":"12","game_id":3.9,"refs_no":true},{"id":null,"game_id":[1]},)"
                          R"({"id":" 7 ","game_id":{"a":1},"refs_no":"x"},{"id":123456789012345678901234567890}],)"
                          R"("unread":"7","unprocessed":null})");
        QTest::newRow("flags true only for true")
            << QByteArray(R"({"messages":[{"unread":"true","has_kifu":1,"personal":[true]},{"unread":null}]})");
        QTest::newRow("a text that is a number") << QByteArray(R"({"messages":[{"title":5}]})");
        QTest::newRow("a text that is a list") << QByteArray(R"({"messages":[{"from":["a"]}]})");
        QTest::newRow("a null text") << QByteArray(R"({"messages":[{"title":null,"kind":null}]})");
        // The tree keeps the last value of a repeated member. A one-pass reader meets the wrong 5
        // first and must not settle the matter there; the next row turns the order round, so an
        // early good value can't settle it either.
        QTest::newRow("the last of a member twice, good")
            << QByteArray(R"({"messages":[{"title":5,"title":"ok","id":1,"id":"2"}]})");
        QTest::newRow("the last of a member twice, wrong") << QByteArray(R"({"messages":[{"title":"ok","title":{}}]})");
        // my_turn isn't in boxText, so these rows show only whether an odd value there changes how
        // the rest is read.
        QTest::newRow("my_turn not a truth value") << QByteArray(R"({"messages":[{"my_turn":"yes"}]})");
        QTest::newRow("my_turn null") << QByteArray(R"({"messages":[{"my_turn":null}]})");
        QTest::newRow("my_turn an object") << QByteArray(R"({"messages":[{"my_turn":{}}]})");
        // The first "messages" lies inside a member that is passed over. Its 5 must not be taken
        // for the reply's own list.
        QTest::newRow("members passed over")
            << QByteArray(R"({"x":[{"messages":5}],"messages":[{"extra":{"a":[1,{"b":2}]},"id":4}],"y":{"z":null}})");
        QTest::newRow("messages null") << QByteArray(R"({"messages":null})");
        QTest::newRow("messages an object") << QByteArray(R"({"messages":{"from":"事務局"}})");
        QTest::newRow("messages a text") << QByteArray(R"({"messages":"x"})");
        QTest::newRow("an entry no object") << QByteArray(R"({"messages":[1,{"from":"事務局"}]})");
        QTest::newRow("an entry a list") << QByteArray(R"({"messages":[[],{"from":"事務局"}]})");
        // The second list replaces the first whole: a failure met in the first must be forgotten,
        // and in the next row the mail already read must not survive.
        QTest::newRow("messages twice, the last good")
            << QByteArray(R"({"messages":[1],"messages":[{"id":3}]})");
        QTest::newRow("messages twice, the last wrong")
            << QByteArray(R"({"messages":[{"id":3}],"messages":{}})");
        QTest::newRow("refused") << QByteArray(R"({"ok":false,"reason":"だめ","messages":[{"id":3}]})");
        QTest::newRow("ok twice") << QByteArray(R"({"ok":false,"ok":true,"messages":[]})");
        QTest::newRow("ok not a truth value") << QByteArray(R"({"ok":"false"})");
        QTest::newRow("a list") << QByteArray(R"([{"messages":[]}])");
        QTest::newRow("a text") << QByteArray("\"x\"");
        QTest::newRow("a number") << QByteArray("5");
        QTest::newRow("no JSON") << QByteArray("{not json");
        // A second value follows a complete one, so a reader can't stop at the first closing brace
        // and call the reply good.
        QTest::newRow("two values") << QByteArray("{} {}");
        // The byte ff occurs nowhere in UTF-8, so this text is broken inside an otherwise
        // well-formed reply.
        QTest::newRow("not UTF-8") << QByteArray("{\"messages\":[{\"title\":\"\xff\"}]}");
        const QByteArray mark = "\xef\xbb\xbf";
        // One mark and two are separate rows, so a reader that strips none, or strips them in a
        // loop, shows up wherever the tree parser does otherwise.
        QTest::newRow("after a byte-order mark") << mark + R"({"messages":[{"id":3}],"unread":1})";
        QTest::newRow("after two byte-order marks") << mark + mark + R"({"messages":[{"id":3}],"unread":1})";
        // The null is added as a char because a QByteArray made from a literal ends at its first
        // null. What follows it is neither JSON nor UTF-8.
        QTest::newRow("a null character and no UTF-8 after the reply")
            << QByteArray(R"({"messages":[{"id":3}]})") + '\0' + "\xff{";
        // 5e-324 is the smallest double above zero, -1e-400 is too small for one, and
        // 18446744073709551616 is 2 to the 64th, one more than an unsigned 64-bit number holds. In
        // the next row 1e400 is past the largest double, about 1.8e308.
        QTest::newRow("reals at the ends of the range")
            << QByteArray(R"({"messages":[{"id":5e-324,"game_id":-1e-400,"refs_no":18446744073709551616}]})");
        QTest::newRow("a real beyond the range") << QByteArray(R"({"messages":[{"id":1e400}]})");
        // A low surrogate without a high one before it is no character, though the escape itself
        // is well formed.
        QTest::newRow("an escape of a lone surrogate") << QByteArray(R"({"messages":[{"title":"\udc00"}]})");
        // Names repeat with values of different kinds. The later profile replaces the earlier one
        // whole, so 次郎 ends as 五段 without the klass of the first.
        QTest::newRow("profiles")
            << QByteArray(R"({"profiles":{"次郎":{"rank_label":"四段","kaikyu":null,"klass":5},"三郎":5,"四郎":[],)"
                          R"("五郎":{"kaikyu":"12","rank_label":7,"region":{"a":1}},"次郎":{"rank_label":"五段"},)"
                          R"("三郎":{"member":"正会員"},"四郎":"x"}})");
        QTest::newRow("profiles twice") << QByteArray(R"({"profiles":{"次郎":{}},"profiles":[]})");
        // Body lengths and the cut flag are part of the compared text, so a cut has to fall at the
        // same length on both paths.
        QTest::newRow("long texts")
            << QByteArray("{\"messages\":[{\"body\":\"" + QByteArray(30'000, 'a') + "\",\"title\":\""
                          + QByteArray(300, 'b') + "\",\"from\":\"" + QByteArray(100, 'c') + "\"},{\"body\":\""
                          + QByteArray(20'000, 'd') + "\"}]}");
        QByteArray deep = R"({"messages":[{"extra":)";
        // The 70 lists stand inside an object, a list and an object, 73 levels in all. They sit in
        // a passed-over member, so depth has to be counted while skipping as well.
        deep += QByteArray(70, '[') + QByteArray(70, ']') + "}]}";
        QTest::newRow("nested too deep") << deep;
        QTest::newRow("past the bound")
            << mails(int(mail_bounds::kBoxMessages) + 3, R"({"id":1})");
        // chopped(2) takes off the closing "]}" so that a number, a list and a mail with a wrong
        // title can follow the last mail within the bound.
        QTest::newRow("past the bound, entries of any kind")
            << QByteArray(mails(int(mail_bounds::kBoxMessages), "{}").chopped(2) + R"(,5,[1],{"title":5}]})");
    }
    void boxAsTheTreeReadsIt()
    {
        QFETCH(QByteArray, text);
        const TreeReading tree = boxFromTree(text);
        const mail_box_reader::Reading<MailBoxData> read = mail_box_reader::box(text);
        QCOMPARE(read.object, tree.object);
        // Read a share a turn, the same.
        QObject context;
        // The context has to live until the answer comes, since the reading ends in a failure when
        // it goes.
        AWAIT_VALUE(inTurns, mail_box_reader::boxInTurns(text, &context));
        QCOMPARE(inTurns.object, tree.object);
        // For a reply that is no object the tree's record stays empty, while a reader without a
        // record would be written as "unreadable" below, so the comparison must stop here.
        if (!tree.object)
            return;
        QCOMPARE(read.refused, tree.refused);
        QCOMPARE(read.record ? boxText(*read.record) : u"unreadable"_s, tree.record);
        QCOMPARE(inTurns.refused, tree.refused);
        QCOMPARE(inTurns.record ? boxText(*inTurns.record) : u"unreadable"_s, tree.record);
    }

    void finishedAsTheTreeReadsIt_data()
    {
        QTest::addColumn<QByteArray>("text");
        const QByteArray game =
            R"({"game_id":900,"size":19,"my_color":1,"moves":200,"kind":"friendly","black":"太郎","white":"次郎",)"
            R"("opponent":"次郎","result_label":"黒中押し勝ち","result":{"reason":"resign","winner":"black"},)"
            R"("s_time":"2026-11-01 10:00:00","e_time":"2026-12-01 10:00:00","time_label":"持ち時間 3日"})";
        QTest::newRow("games") << QByteArray(R"({"ok":true,"games":[)" + game + "," + game
                                             + R"(],"profiles":{"次郎":{"rank_label":"三段"}}})");
        // The list is compared through its dumped text, so keeping it, dropping it or replacing it
        // would each show.
        QTest::newRow("a result that is no object") << QByteArray(R"({"games":[{"game_id":1,"result":[1,2]}]})");
        QTest::newRow("a number that is a text") << QByteArray(R"({"games":[{"size":"19"}]})");
        QTest::newRow("an entry no object") << QByteArray(R"({"games":[5]})");
        QTest::newRow("games an object") << QByteArray(R"({"games":{}})");
        // "messages" is an ordinary unknown member in this kind of reply; its 5 must be passed
        // over, not judged as an entry.
        QTest::newRow("messages are no games") << QByteArray(R"({"messages":[5],"unread":3})");
        QByteArray many = R"({"games":[)";
        for (int i = 0; i < int(mail_bounds::kFinishedGames) + 2; ++i)
            many += i ? R"(,{"game_id":1})" : R"({"game_id":1})";
        QTest::newRow("past the bound") << QByteArray(many + "]}");
    }
    void finishedAsTheTreeReadsIt()
    {
        QFETCH(QByteArray, text);
        const TreeReading tree = finishedFromTree(text);
        const mail_box_reader::Reading<MailFinishedData> read = mail_box_reader::finished(text);
        QCOMPARE(read.object, tree.object);
        QObject context;
        AWAIT_VALUE(inTurns, mail_box_reader::finishedInTurns(text, &context));
        QCOMPARE(inTurns.object, tree.object);
        if (!tree.object)
            return;
        QCOMPARE(read.refused, tree.refused);
        QCOMPARE(read.record ? finishedText(*read.record) : u"unreadable"_s, tree.record);
        QCOMPARE(inTurns.refused, tree.refused);
        QCOMPARE(inTurns.record ? finishedText(*inTurns.record) : u"unreadable"_s, tree.record);
    }

    // A box of megabytes is read across many turns of the loop, which runs a timer due
    // between them; a reader whose context goes ends without an answer.
    void readAShareATurn()
    {
        const QByteArray text =
            mails(int(mail_bounds::kBoxMessages), R"({"id":1,"title":")" + QByteArray(200, 't') + R"(","from":"次郎"})");
        QObject context;
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, &context, [&] { ++ticks; });
        // A timer of 0 ms fires whenever the loop gets a turn. It starts before the reading, so
        // its ticks count how often the reader let the loop go on.
        tick.start(0);
        AWAIT_VALUE(read, mail_box_reader::boxInTurns(text, &context));
        QVERIFY(read.record);
        // The count is exactly at the bound, so nothing may be dropped.
        QCOMPARE(read.record->messages.size(), mail_bounds::kBoxMessages);
        // A reader that did its work in one turn would leave hardly a tick. The count is shown
        // when the check fails.
        QVERIFY2(ticks > 10, QByteArray::number(ticks));

        auto gone = std::make_unique<QObject>();
        const Pending<mail_box_reader::Reading<MailBoxData>> reading = mail_box_reader::boxInTurns(text, gone.get());
        // The context goes before the loop has run again, so the reading is still under way and
        // has to report a failure instead of staying pending.
        gone.reset();
        AWAIT_FAILURE(failure, reading);
        QCOMPARE(failure.kind, Failure::Kind::transport);
    }

    // A box past its bound keeps its first mails and counts the others; a body past a
    // mail's length is cut and marked so.
    void boundsCutAndCount()
    {
        const int bound = int(mail_bounds::kBoxMessages);
        QByteArray text = R"({"messages":[)";
        // The ids are the positions. With a bound of 100 they would run from 0 to 124, the last
        // one kept would be 99 and 25 would be dropped.
        for (int i = 0; i < bound + 25; ++i)
            text += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(i) + "}";
        text += "]}";
        const mail_box_reader::Reading<MailBoxData> read = mail_box_reader::box(text);
        QVERIFY(read.record);
        QCOMPARE(read.record->messages.size(), bound);
        QCOMPARE(read.record->messages.last().id, bound - 1);
        QCOMPARE(read.record->dropped, 25);

        // One character over is the smallest body that must be cut. The letters are ASCII, so
        // bytes and characters count the same.
        const QByteArray body =
            "{\"messages\":[{\"body\":\"" + QByteArray(mail_bounds::kBodyChars + 1, 'a') + "\"}]}";
        const mail_box_reader::Reading<MailBoxData> cut = mail_box_reader::box(body);
        QVERIFY(cut.record);
        QCOMPARE(cut.record->messages.at(0).body.size(), mail_bounds::kBodyChars);
        QVERIFY(cut.record->messages.at(0).bodyCut);
    }
};

// A class with Q_OBJECT in a .cpp needs its moc output included after it; without the include
// below, the meta-object code would not be built.
KORVANE_TEST(TestMailBoxReader)
#include "test_mail_box_reader.moc"
