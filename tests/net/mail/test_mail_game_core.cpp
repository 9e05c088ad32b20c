/*
 * Checks how a queued mail move is turned into JSON and back, which anticipation lines survive
 * reading, and three smaller helpers for drafts, queue documents and room labels. Most checks come
 * in pairs: a slot ending in _data fills a table, and the slot of the same name runs once per row.
 * Results are compared as encoded text, so key order counts and a failed row prints readable JSON.
 * The reading rules sit in the tables: odd shapes are dropped or defaulted, while a value of the
 * wrong type in a number field is a format error.
 */
#include "net/mail/mail_game_core.h"
#include "support/json_compare.h"
#include "support/test_registry.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// One line of two points and one of three. The second is odd in length but ends in the pass (-1,
// -1), which is what lets an odd line survive reading.
const MailLines kTwoLines{{{3, 3}, {4, 4}}, {{-1, -1}, {2, 5}, {-1, -1}}};

MailMoveDraft draftOf(qint64 game, int colour, int x, int y, int seconds, bool pass, bool endgame,
                      std::optional<MailLines> lines, const QString& opponent)
{
    return MailMoveDraft{game, colour, x, y, seconds, pass, endgame, std::move(lines), opponent};
}

// The failure text is not valid JSON, so it can't be mistaken for a row that was read. That lets
// one text column hold both outcomes.
QByteArray shown(const Outcome<MailMoveDraft>& read)
{
    return read.ok() ? kvjson::dumpBytes(mail_game_core::moveDraftToJson(read.value())) : QByteArray("<format error>");
}

QByteArray linesText(const std::optional<MailLines>& lines)
{
    return lines ? kvjson::dumpBytes(mailLinesToJson(*lines)) : QByteArray("null");
}

}  // namespace

// Qt needs this at global scope, outside the unnamed namespace, before the type can be a test
// column or be fetched from one.
Q_DECLARE_METATYPE(MailMoveDraft)

class TestMailGameCore : public QObject {
    Q_OBJECT
private slots:
    // Each row as the queue stores it, key order included, and read back.
    void rowsWrittenAndRead_data()
    {
        // The draft and the row read back are separate columns because not every draft survives
        // the trip unchanged; see the row with both flags.
        QTest::addColumn<MailMoveDraft>("draft");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<MailMoveDraft>("readBack");
        const MailMoveDraft pass = draftOf(7, 2, -1, -1, 12, true, false, kTwoLines, u"次郎"_s);
        QTest::newRow("pass with lines")
            << pass
            << QByteArray(R"({"kind":"pass","game_id":7,"color":2,"x":-1,"y":-1,"seconds":12,"opponent":"次郎",)"
                          R"("anticipation":[[[3,3],[4,4]],[[-1,-1],[2,5],[-1,-1]]]})")
            << pass;
        const MailMoveDraft endgame = draftOf(8, 1, -1, -1, 0, false, true, std::nullopt, u"jiro"_s);
        QTest::newRow("endgame")
            << endgame
            << QByteArray(R"({"kind":"endgame","game_id":8,"color":1,"x":-1,"y":-1,"seconds":0,"opponent":"jiro",)"
                          R"("anticipation":null})")
            << endgame;
        // 1 << 40 is 1099511627776, too large for 32 bits, so a game id narrowed to int on either
        // way would fail here.
        const MailMoveDraft move = draftOf(qint64(1) << 40, 1, 15, 3, 90, false, false, std::nullopt, u""_s);
        QTest::newRow("move without lines")
            << move
            << QByteArray(R"({"kind":"move","game_id":1099511627776,"color":1,"x":15,"y":3,"seconds":90,)"
                          R"("opponent":"","anticipation":null})")
            << move;
        // The row has a single "kind", so only one flag can be stored. With pass and endgame both
        // set it says "endgame", and the draft read back has pass false.
        QTest::newRow("both flags: the endgame wins")
            << draftOf(8, 1, -1, -1, 0, true, true, std::nullopt, u"jiro"_s)
            << QByteArray(R"({"kind":"endgame","game_id":8,"color":1,"x":-1,"y":-1,"seconds":0,"opponent":"jiro",)"
                          R"("anticipation":null})")
            << endgame;
    }
    void rowsWrittenAndRead()
    {
        QFETCH(MailMoveDraft, draft);
        QFETCH(QByteArray, json);
        QFETCH(MailMoveDraft, readBack);
        const Json written = mail_game_core::moveDraftToJson(draft);
        // Compared as bytes rather than as JSON values, so a change in key order fails too.
        QCOMPARE(kvjson::dumpBytes(written), json);
        const Outcome<MailMoveDraft> read = mail_game_core::moveDraftFromJson(kvjson::parse(QByteArrayView(json)));
        // The ok() test comes first so that value() is not reached on a failed read; the message
        // then shows what was read.
        QVERIFY2(read.ok() && read.value() == readBack, shown(read).constData());
    }

    // Stored rows as a server may give them back; "<format error>" where reading fails.
    void storedRows_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("read");
        const auto row = [](const char* name, const char* stored, const char* read) {
            QTest::newRow(name) << QByteArray(stored) << QByteArray(read);
        };
        // What a row without usable fields reads as. Several rows below expect it to show that a
        // bad opponent or anticipation is dropped without failing the move.
        const char* const empty =
            R"({"kind":"move","game_id":0,"color":0,"x":0,"y":0,"seconds":0,"opponent":"","anticipation":null})";
        row("nothing: a move row of zeros", "{}", empty);
        row("nulls as missing", R"({"kind":null,"game_id":null,"x":null,"opponent":null,"anticipation":null})", empty);
        // Missing coordinates become 0 even for a pass; the -1 that written passes carry is not
        // filled in.
        row("a pass without x and y",
            R"({"kind":"pass","game_id":3,"color":1,"seconds":4})",
            R"({"kind":"pass","game_id":3,"color":1,"x":0,"y":0,"seconds":4,"opponent":"","anticipation":null})");
        // The match on "kind" is exact. "Pass" is not recognised and falls back to a move, with
        // its x and y kept.
        row("kind in other letter case", R"({"kind":"Pass","x":3,"y":4})",
            R"({"kind":"move","game_id":0,"color":0,"x":3,"y":4,"seconds":0,"opponent":"","anticipation":null})");
        row("seconds 12.9", R"({"seconds":12.9})",
            R"({"kind":"move","game_id":0,"color":0,"x":0,"y":0,"seconds":12,"opponent":"","anticipation":null})");
        row("seconds -3.9 cut towards zero", R"({"seconds":-3.9})",
            R"({"kind":"move","game_id":0,"color":0,"x":0,"y":0,"seconds":-3,"opponent":"","anticipation":null})");
        // A number is taken over as text, whereas the map in the next row counts as no name at
        // all.
        row("opponent 7", R"({"opponent":7})",
            R"({"kind":"move","game_id":0,"color":0,"x":0,"y":0,"seconds":0,"opponent":"7","anticipation":null})");
        row("opponent a map", R"({"opponent":{"name":"jiro"}})", empty);
        row("anticipation empty", R"({"anticipation":[]})", empty);
        row("anticipation of one point", R"({"anticipation":[[[3,3]]]})", empty);
        // Numbers out of range stop at the limit of their type: 1e30 becomes 2^63 - 1 for the
        // 64-bit game id, and -1e30 becomes -2^31 for the 32-bit x.
        row("game id beyond 64 bits", R"({"game_id":1e30,"x":-1e30})",
            R"({"kind":"move","game_id":9223372036854775807,"color":0,"x":-2147483648,"y":0,"seconds":0,)"
            R"("opponent":"","anticipation":null})");
        // 18446744073709551615 is 2^64 - 1. It must be held at the signed maximum; a plain cast
        // would wrap it to -1.
        row("unsigned game id beyond 63 bits", R"({"game_id":18446744073709551615})",
            R"({"kind":"move","game_id":9223372036854775807,"color":0,"x":0,"y":0,"seconds":0,)"
            R"("opponent":"","anticipation":null})");
        // From here on the type is wrong, not just the value: text, true or a list in a number
        // field fails the whole row, even where the text holds digits.
        row("seconds as text", R"({"seconds":"12"})", "<format error>");
        row("game id true", R"({"game_id":true})", "<format error>");
        row("colour a list", R"({"color":[1]})", "<format error>");
        // Unlike a line of the wrong shape, which is only dropped, a point whose coordinates are
        // texts makes the whole move unreadable.
        row("a point of texts", R"({"anticipation":[[["3","3"],[4,4]]]})", "<format error>");
        row("nine empty lines read as none", R"({"anticipation":[[],[],[],[],[],[],[],[],[]]})", empty);
        // Nine points are over the limit of eight, and the odd count doesn't end in a pass. The
        // line goes as a whole, but x and y stay.
        row("a line of nine points dropped, the move kept",
            R"({"x":3,"y":4,"anticipation":[[[1,1],[1,1],[1,1],[1,1],[1,1],[1,1],[1,1],[1,1],[1,1]]]})",
            R"({"kind":"move","game_id":0,"color":0,"x":3,"y":4,"seconds":0,"opponent":"","anticipation":null})");
        row("no object", "[]", "<format error>");
    }
    void storedRows()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, read);
        const Outcome<MailMoveDraft> got = mail_game_core::moveDraftFromJson(kvjson::parse(QByteArrayView(stored)));
        QCOMPARE(shown(got), read);
        // A failed read must also be of the decode kind, so that callers can tell a bad row from
        // other failures.
        if (!got.ok())
            QCOMPARE(got.failure().kind, Failure::Kind::decode);
    }

    void linesRead_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("lines");
        // Only the first line stays. The second has one point, 7 is no list, and the last loses 8
        // and [1], which leaves the single point (5, 5).
        QTest::newRow("items, single passes and short lines dropped")
            << QByteArray(R"([[[3,3],[4,4]], [[-1,-1]], 7, [[5,5], 8, [1]]])") << QByteArray("[[[3,3],[4,4]]]");
        QTest::newRow("reals cut") << QByteArray("[[[5.9,6.2],[-1,-1]]]") << QByteArray("[[[5,6],[-1,-1]]]");
        // Only the first two items of a point are read, so the text "x" in third place causes no
        // format error.
        QTest::newRow("extra items of a point") << QByteArray("[[[1,2,9],[3,4,\"x\"]]]") << QByteArray("[[[1,2],[3,4]]]");
        QTest::newRow("a map") << QByteArray("{}") << QByteArray("null");
        QTest::newRow("an empty list") << QByteArray("[]") << QByteArray("null");
        // The JSON inside the text is not parsed a second time; a text simply means no lines.
        QTest::newRow("a text") << QByteArray(R"("[[[3,3],[4,4]]]")") << QByteArray("null");
        // When every line is dropped the result is no value, not an empty list.
        QTest::newRow("no line survives") << QByteArray("[[[3,3]],[],{}]") << QByteArray("null");
        // Lines that no move may carry are dropped, the rest kept in their order.
        QByteArray twelve = "[";
        // Line i is [[i,0],[i,1]]. The first points all differ, so no line is dropped for
        // answering the same prediction twice and only the limit of eight lines applies.
        for (int i = 0; i < 12; ++i)
            twelve += (i ? "," : "") + QByteArray("[[%1,0],[%1,1]]").replace("%1", QByteArray::number(i));
        twelve += "]";
        QTest::newRow("twelve lines: the first eight")
            << twelve << QByteArray("[[[0,0],[0,1]],[[1,0],[1,1]],[[2,0],[2,1]],[[3,0],[3,1]],[[4,0],[4,1]],"
                                    "[[5,0],[5,1]],[[6,0],[6,1]],[[7,0],[7,1]]]");
        // A line that is too long is dropped whole, not cut down to its first eight points.
        QTest::newRow("a line of ten points")
            << QByteArray("[[[0,0],[1,1],[2,2],[3,3],[4,4],[5,5],[6,6],[7,7],[8,8],[0,8]],[[3,3],[4,4]]]")
            << QByteArray("[[[3,3],[4,4]]]");
        // The limit counts points after the stray items are gone: fifteen items here, but eight
        // points, so the line stays.
        QTest::newRow("eight points among other items")
            << QByteArray("[[[0,0],7,[1,1],7,[2,2],7,[3,3],7,[4,4],7,[5,5],7,[6,6],7,[7,7],7]]")
            << QByteArray("[[[0,0],[1,1],[2,2],[3,3],[4,4],[5,5],[6,6],[7,7]]]");
        QTest::newRow("an odd line not ending in a pass")
            << QByteArray("[[[3,3],[4,4],[5,5]],[[1,1],[2,2],[-1,-1]]]") << QByteArray("[[[1,1],[2,2],[-1,-1]]]");
        // The second line predicts (3, 3) like the first but answers (5, 5) instead of (4, 4), so
        // it is dropped. The third gives the same answer as the first and may go on from there.
        QTest::newRow("a second answer to a prediction")
            << QByteArray("[[[3,3],[4,4]],[[3,3],[5,5]],[[3,3],[4,4],[6,6],[7,7]]]")
            << QByteArray("[[[3,3],[4,4]],[[3,3],[4,4],[6,6],[7,7]]]");
        QTest::newRow("dropped lines leave room for later ones")
            << QByteArray("[[[0,0],[1,1],[2,2],[3,3],[4,4],[5,5],[6,6],[7,7],[8,8],[0,8]],[[9,9]],") + twelve.mid(1)
            << QByteArray("[[[0,0],[0,1]],[[1,0],[1,1]],[[2,0],[2,1]],[[3,0],[3,1]],[[4,0],[4,1]],"
                          "[[5,0],[5,1]],[[6,0],[6,1]],[[7,0],[7,1]]]");
    }
    void linesRead()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, lines);
        const Outcome<std::optional<MailLines>> got = mail_game_core::antFromJson(kvjson::parse(QByteArrayView(stored)));
        // Reading succeeds in every row of this table; having no lines is an empty optional, not a
        // failure.
        QVERIFY(got.ok());
        QCOMPARE(linesText(got.value()), lines);
    }

    void otherLines()
    {
        const MailMoveDraft draft = draftOf(5, 1, 2, 2, 30, false, false, kTwoLines, u"jiro"_s);
        // An empty list and no value must give the same draft, so that "no lines" has one form
        // only.
        const MailMoveDraft none = mail_game_core::draftWithAnticipation(draft, MailLines{});
        QVERIFY(!none.anticipation);
        QVERIFY(mail_game_core::draftWithAnticipation(draft, std::nullopt) == none);
        QVERIFY(draft.anticipation == kTwoLines);  // the row given stays as it was
        const MailLines one{{{1, 1}, {2, 2}}};
        const MailMoveDraft remade = mail_game_core::draftWithAnticipation(none, one);
        QVERIFY(remade.anticipation == one);
        // The new lines replace the old ones rather than joining them, and getting the first draft
        // back shows that no other field was touched.
        QVERIFY(mail_game_core::draftWithAnticipation(remade, kTwoLines) == draft);
    }

    // The room skips a save when its new document encodes as the last one did.
    void queueDocuments()
    {
        using namespace mail_game_core;
        // Three of the four arguments are strings, so a swap would still compile. The order is
        // body, game id, title, recipient.
        const Json compose = composeToJson(u"よろしく"_s, 12, u"ご挨拶"_s, u"jiro"_s);
        KV_COMPARE_JSON(compose, kvjson::parse(QByteArrayView(R"({"to":"jiro","title":"ご挨拶","body":"よろしく","game_id":12})")));
        const Json a = moveDraftToJson(draftOf(1, 1, 2, 2, 3, false, false, std::nullopt, u"jiro"_s));
        const Json b = moveDraftToJson(draftOf(2, 2, -1, -1, 0, false, true, std::nullopt, u"hana"_s));
        const auto document = [](const Json& first, const Json& second, const Json& area) {
            return Json{{"items", Json::array({first, second})}, {"compose", area}};
        };
        QVERIFY(sameQueuePayload(document(a, b, compose), document(a, b, compose)));
        // The same two moves in another order are a different document, so reordering the queue is
        // saved.
        QVERIFY(!sameQueuePayload(document(a, b, compose), document(b, a, compose)));
        // The same keys and values as compose in another order. They encode differently, so the
        // documents count as different.
        const Json reordered{{"title", "ご挨拶"}, {"to", "jiro"}, {"body", "よろしく"}, {"game_id", 12}};
        QVERIFY(!sameQueuePayload(document(a, b, compose), document(a, b, reordered)));
        QVERIFY(!sameQueuePayload(document(a, b, compose), document(a, b, composeToJson(u"よろしく"_s, 0, u"ご挨拶"_s,
                                                                                           u"jiro"_s))));
    }

    void roomLabels_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("label");
        QTest::newRow("ranking") << u"ranking"_s << u"ルカノランキング戦"_s;
        QTest::newRow("friendly") << u"friendly"_s << u"交遊メール対局"_s;
        QTest::newRow("free") << u"free"_s << u"自由メール対局"_s;
        // A missing kind and one in another letter case both get the general label; kinds are
        // matched exactly.
        QTest::newRow("none") << QString() << u"メール対局"_s;
        QTest::newRow("other case") << u"Free"_s << u"メール対局"_s;
    }
    void roomLabels()
    {
        QFETCH(QString, kind);
        QFETCH(QString, label);
        QCOMPARE(mail_game_core::mailRoomCenterLabel(kind), label);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a source file
// and not in a header.
KORVANE_TEST(TestMailGameCore)
#include "test_mail_game_core.moc"
