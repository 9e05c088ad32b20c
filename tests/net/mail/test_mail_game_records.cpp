/*
 * Feeds hand-written JSON to the readers of the mail game replies and checks what they make of it.
 * The snapshot rows merge a small patch into one complete base object and compare a single field
 * rendered as text, so each row shows just what it changes. Where a reader can refuse its input it
 * returns an empty optional, which the tables write as "-" or as false. The other tests build a
 * whole view on the same base, or hand small objects straight to the move, seat and reply readers.
 */
#include "net/mail/mail_game_replies.h"
#include "net/mail/mail_game_view.h"
#include "net/mail/mail_snapshot.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QStringList>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The least a snapshot must hold; each row patches it (a null removes a key).
const char* const kBaseSnapshot = R"({"size":9,"komi":6.5,"turn":1,"moves":0,"board":[0,0,0,0,0,0,0,0,0,
    0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,
    0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0],"status":"playing",
    "captures":{"1":0,"2":0},"clock":{"black":{"main":600,"periods":3},"white":{"main":500},
    "consider_sec":30},"time":{"black":600,"white":500}})";

// Writes a move as colour:x,y or colour:pass and joins them with blanks, so a whole history
// compares as one string. An empty list gives an empty string, which is what the row without a
// history expects.
QString movesText(const QList<SgfMove>& moves)
{
    QStringList parts;
    for (const SgfMove& m : moves)
        parts.append(m.isPass() ? u"%1:pass"_s.arg(m.color) : u"%1:%2,%3"_s.arg(m.color).arg(m.x).arg(m.y));
    return parts.join(u' ');
}

// An empty list gives an empty text, so a caller that must tell an absent list from an empty one
// has to test for it first, as the figures branch of probe() does.
QString intsText(const QList<int>& list)
{
    QStringList parts;
    for (int n : list)
        parts.append(QString::number(n));
    return parts.join(u',');
}

// An absent number is written as "null", so it cannot be mistaken for a 0 that was read.
QString optText(const std::optional<int>& n)
{
    return n ? QString::number(*n) : u"null"_s;
}

// One field of a snapshot as text, named as the test rows name it.
QString probe(const MailSnapshot& s, const QString& field)
{
    // Default values stand in for a missing endgame, so the figures branch can read the members
    // without a check. The endgame branch asks s.endgame itself, since an endgame made of defaults
    // must not look like none.
    const MailEndgame eg = s.endgame.value_or(MailEndgame());
    // Shows the whole-number komi and the JSON value kept beside it together: the base's 6.5 comes
    // out as "6 6.5".
    if (field == u"komi")
        return u"%1 %2"_s.arg(s.komi).arg(kvjson::toQString(kvjson::dump(s.komiExact)));
    if (field == u"size")
        return QString::number(s.size);
    if (field == u"clocks")
        return u"%1/%2 %3/%4"_s.arg(s.clockBlack.main).arg(s.clockBlack.periods).arg(s.clockWhite.main).arg(
            s.clockWhite.periods);
    if (field == u"timeMethod")
        return s.timeMethod;
    if (field == u"extraSec")
        return QString::number(s.extraSec);
    if (field == u"ko")
        return QString::number(s.ko);
    if (field == u"repeatCount")
        return QString::number(s.repeatCount);
    if (field == u"history")
        return movesText(s.history);
    if (field == u"lineDrop")
        return optText(s.lineDropBlack) + u' ' + optText(s.lineDropWhite) + u' ' + optText(s.lineDropLimit);
    // The later arg calls bind to the first branch of the conditional only, so "none" is returned
    // as it stands.
    if (field == u"endgame")
        return s.endgame ? u"state=%1 dead=%2 calcDame=%3 key=%4"_s.arg(eg.egState, intsText(eg.dead))
                               .arg(eg.calcDameLeft)
                               .arg(eg.windowKey)
                         : u"none"_s;
    if (field == u"figures")
        return u"%1 %2"_s.arg(eg.figBlack ? intsText(eg.figBlack->board) : u"none"_s,
                             eg.figWhite ? intsText(eg.figWhite->board) : u"none"_s);
    if (field == u"status")
        return s.status;
    // A misspelt field name in a row gives this text and fails the comparison, instead of matching
    // an empty expectation.
    return u"<unknown probe>"_s;
}

// A merge patch goes into objects key by key but replaces lists and plain values whole.
// {"clock":{"white":null}} therefore removes one side and leaves the rest of the clock, while a
// patched board replaces all 81 cells. A null inside a list is an ordinary element and reaches the
// reader. The base is parsed anew on each call, so no row sees another row's changes.
Json patched(const QByteArray& patch)
{
    Json snapshot = kvjson::parse(QByteArrayView(kBaseSnapshot));
    snapshot.merge_patch(kvjson::parse(QByteArrayView(patch)));
    return snapshot;
}

// Builds the JSON text of a list of n zeros; the comma goes before each element but the first, so
// no trailing comma can spoil the parse.
QByteArray zeros(int n)
{
    QByteArray list = "[";
    for (int i = 0; i < n; ++i)
        list += i ? ",0" : "0";
    return list + "]";
}

}  // namespace

// Qt Test runs the slot ending in _data first and then calls the slot of the same name once per
// row, fetching the columns by their names. A column renamed in one of the two must be renamed in
// the other.
class TestMailGameRecords : public QObject {
    Q_OBJECT
private slots:
    // "-" as the expected text: the snapshot cannot be read, and with it the call fails.
    void snapshot_data()
    {
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // Refused rows name "status" just to fill the column: without a snapshot no field is
        // looked at.
        const QString none = u"-"_s;
        QTest::newRow("the base") << QByteArray("{}") << u"clocks"_s << u"600/3 500/0"_s;
        // Clock, captures, time, komi, board and status are required. With any of them removed the
        // whole snapshot must be refused, rather than completed with a default.
        QTest::newRow("no clock") << QByteArray(R"({"clock":null})") << u"status"_s << none;
        QTest::newRow("no captures") << QByteArray(R"({"captures":null})") << u"status"_s << none;
        QTest::newRow("no time") << QByteArray(R"({"time":null})") << u"status"_s << none;
        QTest::newRow("captures a list") << QByteArray(R"({"captures":[0,0]})") << u"status"_s << none;
        // The merge removes white alone and black's clock stays, so this row shows that one side
        // is not enough.
        QTest::newRow("a clock side missing") << QByteArray(R"({"clock":{"white":null}})") << u"status"_s << none;
        // A real number here refuses the snapshot, while further down a real ko or repeat count is
        // cut to a whole number. How strict the reader is differs from field to field.
        QTest::newRow("time with a real") << QByteArray(R"({"time":{"black":1.5}})") << u"status"_s << none;
        QTest::newRow("clock_running as text") << QByteArray(R"({"clock_running":"yes"})") << u"status"_s << none;
        QTest::newRow("no komi") << QByteArray(R"({"komi":null})") << u"status"_s << none;
        QTest::newRow("komi as text") << QByteArray(R"({"komi":"6.5"})") << u"status"_s << none;
        QTest::newRow("no board") << QByteArray(R"({"board":null})") << u"status"_s << none;
        // 1.0 has a whole value but is parsed as a floating-point number, and the cells are judged
        // by type, not by value. A history coordinate of 0.0 is accepted, as a later row shows.
        QTest::newRow("a board cell not an integer") << QByteArray(R"({"board":[0,1.0,2]})") << u"status"_s << none;
        // The limit is 25 * 25 = 625 cells, so 626 is one too many. The next row is read although
        // the base says size 9, so this reader does not hold the board's length against the size.
        QTest::newRow("a board beyond 25 lines") << R"({"board":)" + zeros(626) + "}" << u"status"_s << none;
        QTest::newRow("a board of 25 lines") << R"({"board":)" + zeros(625) + "}" << u"status"_s << u"playing"_s;
        QTest::newRow("no status") << QByteArray(R"({"status":null})") << u"status"_s << none;
        QTest::newRow("status a number") << QByteArray(R"({"status":3})") << u"status"_s << none;
        // The fraction is dropped toward zero: 6.5 gives 6 and -0.5 gives 0, where rounding down
        // would give -1. A value out of range such as 1e300 is held at 2147483647, the largest
        // 32-bit integer. The exact value survives beside it in each case.
        QTest::newRow("komi 6.5 reads 6, kept beside") << QByteArray("{}") << u"komi"_s << u"6 6.5"_s;
        QTest::newRow("komi -0.5") << QByteArray(R"({"komi":-0.5})") << u"komi"_s << u"0 -0.5"_s;
        QTest::newRow("komi beyond 64 bits") << QByteArray(R"({"komi":1e300})") << u"komi"_s << u"2147483647 1e+300"_s;
        QTest::newRow("size as text") << QByteArray(R"({"size":" 19 "})") << u"size"_s << u"19"_s;
        // A size out of range falls to 0, unlike komi, which is held at the top of its range.
        QTest::newRow("size beyond 64 bits") << QByteArray(R"({"size":1e30})") << u"size"_s << u"0"_s;
        QTest::newRow("time_method absent") << QByteArray("{}") << u"timeMethod"_s << u"mochi"_s;
        QTest::newRow("time_method nhk") << QByteArray(R"({"clock":{"time_method":"nhk"}})") << u"timeMethod"_s
                                         << u"nhk"_s;
        // extra_sec is taken when given, even as the text "60". Otherwise consider_sec stands in,
        // 30 in the base, and with both missing the result is 0.
        QTest::newRow("extra_sec falls back") << QByteArray("{}") << u"extraSec"_s << u"30"_s;
        QTest::newRow("extra_sec given") << QByteArray(R"({"clock":{"extra_sec":"60"}})") << u"extraSec"_s << u"60"_s;
        QTest::newRow("extra_sec and consider_sec absent") << QByteArray(R"({"clock":{"consider_sec":null}})")
                                                           << u"extraSec"_s << u"0"_s;
        QTest::newRow("ko absent") << QByteArray("{}") << u"ko"_s << u"-1"_s;
        QTest::newRow("ko a real") << QByteArray(R"({"ko":40.9})") << u"ko"_s << u"40"_s;
        // Text does not count as a ko and gives the same -1 as an absent one, although size and
        // extra_sec do accept numbers written as text.
        QTest::newRow("ko as text") << QByteArray(R"({"ko":"40"})") << u"ko"_s << u"-1"_s;
        // An optional object of the wrong type is treated as absent and does not refuse the
        // snapshot. The same goes for line_drop as a list and endgame as a text below.
        QTest::newRow("repeat not an object") << QByteArray(R"({"repeat":3})") << u"repeatCount"_s << u"0"_s;
        QTest::newRow("repeat count") << QByteArray(R"({"repeat":{"count":2.7}})") << u"repeatCount"_s << u"2"_s;
        QTest::newRow("line_drop not an object") << QByteArray(R"({"line_drop":[1,2]})") << u"lineDrop"_s
                                                 << u"null null null"_s;
        QTest::newRow("line_drop") << QByteArray(R"({"line_drop":{"black":"30","limit":600}})") << u"lineDrop"_s
                                   << u"30 null 600"_s;
        QTest::newRow("history absent") << QByteArray("{}") << u"history"_s << QString();
        // A pass needs no x and y, and its colour may be a text.
        QTest::newRow("history with passes")
            << QByteArray(R"({"history":[{"color":1,"x":2,"y":3},{"pass":true,"color":2},{"pass":true,"color":"1"}]})")
            << u"history"_s << u"1:2,3 2:pass 1:pass"_s;
        // Elements that are no objects are passed over and the rest is still read. An object is
        // held to more: without x, or with x as a text, it refuses the whole snapshot, as the next
        // two rows show.
        QTest::newRow("history skips what is no object")
            << QByteArray(R"({"history":[1,"a",null,[1,2,3],{"color":2,"x":0.0,"y":8}]})") << u"history"_s << u"2:0,8"_s;
        QTest::newRow("history element without x")
            << QByteArray(R"({"history":[{"color":1,"y":3}]})") << u"history"_s << none;
        QTest::newRow("history element with a text number")
            << QByteArray(R"({"history":[{"color":1,"x":"2","y":3}]})") << u"history"_s << none;
        QTest::newRow("history not a list") << QByteArray(R"({"history":{"color":1}})") << u"history"_s << none;
        // The loop runs from 0 to 2500 inclusive and so writes 2501 passes, and the snapshot must
        // then be refused. Each element is valid by itself, so only the length can be the reason.
        QByteArray longHistory = R"({"history":[)";
        for (int i = 0; i <= 2500; ++i)
            longHistory += i ? R"(,{"pass":true,"color":1})" : R"({"pass":true,"color":1})";
        QTest::newRow("history beyond a game's moves") << longHistory + "]}" << u"history"_s << none;
        QTest::newRow("endgame absent") << QByteArray("{}") << u"endgame"_s << u"none"_s;
        QTest::newRow("endgame not an object") << QByteArray(R"({"endgame":"negotiation"})") << u"endgame"_s
                                               << u"none"_s;
        // dame_left is accepted as a text, and the parts of window_key, numbers included, are
        // joined with slashes into one text.
        QTest::newRow("endgame read")
            << QByteArray(R"({"endgame":{"eg_state":"calculated","dead":[3,4],"calc":{"dame_left":"4","board":[]},)"
                          R"("window_key":["eg",3,"共同終局案作成"]}})")
            << u"endgame"_s << u"state=calculated dead=3,4 calcDame=4 key=eg/3/共同終局案作成"_s;
        // A negative count becomes 0 and a window_key that is no list becomes empty, while the
        // missing state and dead list stay empty too. None of this refuses the snapshot.
        QTest::newRow("endgame defaults") << QByteArray(R"({"endgame":{"calc":{"dame_left":-2},"window_key":"x"}})")
                                          << u"endgame"_s << u"state= dead= calcDame=0 key="_s;
        // Inside the endgame the lists of integers are strict again: one real or one text among
        // the elements refuses the whole snapshot.
        QTest::newRow("endgame list with a real") << QByteArray(R"({"endgame":{"dead":[1.5]}})") << u"endgame"_s
                                                  << none;
        QTest::newRow("endgame count board with text")
            << QByteArray(R"({"endgame":{"calc":{"board":["1"]}}})") << u"endgame"_s << none;
        // A figure with an empty board counts as no figure, hence "none" for white, and the odd
        // "normal" member does no harm.
        QTest::newRow("end figures")
            << QByteArray(R"({"endgame":{"three_set_figs":{"black":{"board":[1,2]},"white":{"board":[]},"normal":1}}})")
            << u"figures"_s << u"1,2 none"_s;
        QTest::newRow("end figures not an object")
            << QByteArray(R"({"endgame":{"three_set_figs":[{"board":[1]}]}})") << u"figures"_s << u"none none"_s;
    }
    void snapshot()
    {
        QFETCH(QByteArray, patch);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const std::optional<MailSnapshot> snap = MailSnapshot::fromJson(patched(patch));
        QCOMPARE(snap ? probe(*snap, field) : u"-"_s, expected);
    }

    void moveEvents_data()
    {
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a stone") << QByteArray(R"({"color":2,"x":3,"y":"4","seconds":9,"kind":"move"})")
                                 << u"2 3,4 stone"_s;
        QTest::newRow("null x and y is a pass") << QByteArray(R"({"color":1,"x":null,"y":null})") << u"1 pass"_s;
        QTest::newRow("automatic answer") << QByteArray(R"({"color":"1","x":0,"y":0,"auto":true})")
                                          << u"1 0,0 auto"_s;
        // Only a JSON true marks an automatic answer; the number 1 does not.
        QTest::newRow("auto not a truth value") << QByteArray(R"({"color":1,"x":0,"y":0,"auto":1})")
                                                << u"1 0,0 stone"_s;
        QTest::newRow("empty") << QByteArray("{}") << u"0 pass"_s;
    }
    void moveEvents()
    {
        QFETCH(QByteArray, event);
        QFETCH(QString, expected);
        // This reader returns a plain value and cannot refuse. An empty event comes out as colour
        // 0 and a pass, so a caller gets no sign that members were missing.
        const MailMove m = MailMove::fromJson(kvjson::parse(QByteArrayView(event)));
        // x and y are optionals and may be dereferenced only once isPass() has said no.
        const QString point = m.isPass() ? u"pass"_s : u"%1,%2 %3"_s.arg(*m.x).arg(*m.y).arg(m.autoPlayed ? u"auto" : u"stone");
        QCOMPARE(u"%1 %2"_s.arg(m.color).arg(point), expected);
    }

    void seats_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("expected");
        QTest::newRow("names by colour") << QByteArray(R"({"names":{"1":"A","2":"B"}})") << u"1=A 2=B / no reader"_s;
        QTest::newRow("no names") << QByteArray("{}") << u"/ no reader"_s;
        // Keys are read as numbers, so " 2 " becomes 2 and "1.0" becomes 1, and a name that is a
        // number becomes text. The expected text lists the colours in ascending order.
        QTest::newRow("names as numbers and reals") << QByteArray(R"({"names":{" 2 ":7,"1.0":"A"}})")
                                                    << u"1=A 2=7 / no reader"_s;
        // One key that is no number refuses the whole reply, even with a good name beside it.
        QTest::newRow("a key that is no number") << QByteArray(R"({"names":{"1":"A","black":"B"}})") << u"-"_s;
        QTest::newRow("names a list") << QByteArray(R"({"names":["A","B"]})") << u"-"_s;
        QTest::newRow("reader colour null") << QByteArray(R"({"reader_color":null})") << u"/ reader none"_s;
        QTest::newRow("reader colour as text") << QByteArray(R"({"names":{"2":"B"},"reader_color":"2"})")
                                               << u"2=B / reader 2"_s;
    }
    void seats()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, expected);
        const std::optional<MailGameSeat> seat = MailGameSeat::fromJson(kvjson::parse(QByteArrayView(reply)));
        QString text = u"-"_s;
        if (seat) {
            QStringList parts;
            for (auto it = seat->names.cbegin(); it != seat->names.cend(); ++it)
                parts.append(u"%1=%2"_s.arg(it.key()).arg(it.value()));
            parts.append(u"/"_s);
            // Three cases are kept apart: the key missing, the key present but null, and a colour.
            // hasReaderColor carries the first, because readerColor alone would be empty in both
            // of the first two.
            parts.append(!seat->hasReaderColor ? u"no reader"_s : u"reader "_s + optText(seat->readerColor).replace(u"null"_s, u"none"_s));
            text = parts.join(u' ');
        }
        QCOMPARE(text, expected);
    }

    void gameView()
    {
        Json reply = Json::object();
        reply["snapshot"] = patched("{}");
        reply["names"] = Json{{"1", "太郎"}, {"2", "次郎"}};
        // Each side is given half of its data: black a rank without a label, white a label without
        // a rank. The missing halves must come out as 0 and as an empty text.
        reply["ranks"] = Json{{"black", "30"}, {"white_label", "初段"}};
        reply["s_time"] = "2025-03-07 10:00:00";
        reply["kind"] = 3;
        const std::optional<MailGameView> view = MailGameView::fromJson(reply);
        QVERIFY(view);
        QCOMPARE(view->snapshot.komi, 6);
        QCOMPARE(view->names.value(2), u"次郎"_s);
        QCOMPARE(view->blackRank, 30);
        QCOMPARE(view->whiteRank, 0);
        QCOMPARE(view->blackLabel, QString());
        QCOMPARE(view->whiteLabel, u"初段"_s);
        QCOMPARE(view->sTime, u"2025-03-07 10:00:00"_s);
        QCOMPARE(view->kind, u"3"_s);
        // Both colours are in the map even when a label is missing, so black appears with an empty
        // text.
        QCOMPARE(MailGameView::rankLabelsOf(reply), (QMap<int, QString>{{1, QString()}, {2, u"初段"_s}}));

        // A view without its snapshot, or with one that cannot be read, is no view.
        reply["snapshot"] = patched(R"({"clock":null})");
        QVERIFY(!MailGameView::fromJson(reply));
        reply.erase("snapshot");
        QVERIFY(!MailGameView::fromJson(reply));
    }

    // Members read and not kept still have to be what the server promises.
    void replies_data()
    {
        // The kind in each row picks the reader. Events and the snapshot may be missing from a
        // play reply, as its first row shows, but once present they must have the right form.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("readable");
        QTest::newRow("play: empty") << QByteArray(R"({"kind":"play"})") << true;
        QTest::newRow("play: events not a list") << QByteArray(R"({"kind":"play","events":{}})") << false;
        QTest::newRow("play: an event not an object") << QByteArray(R"({"kind":"play","events":[1]})") << false;
        QTest::newRow("play: snapshot unreadable") << QByteArray(R"({"kind":"play","snapshot":{"size":9}})") << false;
        QTest::newRow("hit: events") << QByteArray(R"({"kind":"hit","events":[{"color":1}]})") << true;
        QTest::newRow("hit: an event not an object") << QByteArray(R"({"kind":"hit","events":["a"]})") << false;
        QTest::newRow("check: nodes a list") << QByteArray(R"({"kind":"check","nodes":[]})") << true;
        QTest::newRow("check: nodes an object") << QByteArray(R"({"kind":"check","nodes":{}})") << false;
        QTest::newRow("open: armed") << QByteArray(R"({"kind":"open","armed":false})") << true;
        QTest::newRow("open: armed as a number") << QByteArray(R"({"kind":"open","armed":1})") << false;
    }
    void replies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, readable);
        const Json map = kvjson::parse(QByteArrayView(reply));
        const QString kind = kvjson::stringOr(map, "kind");
        // Any kind other than play, hit and check falls to the open reader, so rows for a further
        // kind need a branch of their own here.
        const bool read = kind == u"play"   ? MailPlayResult::fromJson(map).has_value()
                          : kind == u"hit"  ? MailHitCheckResult::fromJson(map).has_value()
                          : kind == u"check" ? MailAntCheck::fromJson(map).has_value()
                                             : MailEgOpenResult::fromJson(map).has_value();
        QCOMPARE(read, readable);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the class.
KORVANE_TEST(TestMailGameRecords)
#include "test_mail_game_records.moc"
