/*
 * Checks the way reference diagrams take between the two players of a game: out of a study tree
 * into wire nodes, and from a reply back into operations that rebuild them in a tree.
 * buildRefsPayload picks and renames the nodes to send; MailRefSend::listOf reads a reply, and
 * refsLoadOps turns it into ordered operations. These rules run on fixed data first. The last slot
 * then joins them with two clients on one service, where order counts: the game is created, then
 * resigned, and only then can diagrams be sent and loaded.
 */
#include "mail_clients_fixture.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_refs_346.h"
#include "net/mail/mail_refs_link.h"
#include "support/await_outcome.h"
#include "support/test_registry.h"
#include "support/texts.h"

#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// An unreadable reply becomes an empty list here, so it looks the same as one with nothing sent;
// unreadableSendings calls listOf itself to tell the two apart.
QList<MailRefSend> sendsOf(const QByteArray& reply)
{
    return MailRefSend::listOf(kvjson::parse(QByteArrayView(reply))).value_or(QList<MailRefSend>());
}

// "id<parent@from [moves] lines… {marks}" per op, joined by " / ".
QString opsText(const QList<RefsLoadOp>& ops)
{
    QStringList out;
    for (const RefsLoadOp& op : ops) {
        // A missing fromMove prints as "-", which keeps it apart from move 0.
        QString text = op.id + u'<' + op.parent + u'@' + (op.fromMove ? QString::number(*op.fromMove) : u"-"_s);
        Json moves = Json::array();
        for (const Json& m : op.moves)
            moves.push_back(m);
        text += u' ' + kvjson::textForm(moves) + u' ' + op.lines.join(u'|');
        // The point is filled in first, then kind and label in a single pass, so a label that
        // holds a percent sign and a digit is not expanded again.
        for (const MailRefMark& m : op.marks)
            text += u" {%1 %2 %3}"_s.arg(m.point).arg(m.kind, m.label);
        out.append(text);
    }
    return out.join(u" / "_s);
}

// What the study hands over besides its tree.
struct PayloadInputs {
    // With these defaults a node v1 gets the wire id c1_5_v1: the colour, the time, then its id in
    // the tree.
    int colour = 1;
    qint64 now = 5;
    // Ids of nodes that came in from a reply. They are not sent again, but their ids still serve
    // as parents.
    QSet<QString> loaded;
    QHash<QString, QList<MailRefMark>> marks;
    // Tree id to the wire id it was sent under; such a node is left out, and its children name
    // that wire id as parent.
    QHash<QString, QString> sent;
    // Text by tree id; where there is an entry it is used in place of the node's own comment.
    QHash<QString, QString> texts;
};

// One row of the payloads test. The setup function fills a fresh tree and fresh inputs, and the
// other fields are what buildRefsPayload has to answer for them.
struct PayloadCase {
    const char* name;
    std::function<void(RefTree&, PayloadInputs&)> setup;
    // Diagrams with content of their own: moves, text or marks. Empty ones that go along only as
    // parents are not counted, so this can be less than the number of nodes.
    int count;
    QString error;      // empty: none
    QByteArray nodes;   // the node objects; empty: not compared
};

// Alternates the colours from black and fills the board row by row, so the points do not repeat
// below 361 moves: index 20 gives ["B",1,1].
QList<Json> movesOf(int count)
{
    QList<Json> moves;
    for (int i = 0; i < count; ++i)
        moves.append(Json::array({i % 2 ? "W" : "B", i % 19, i / 19}));
    return moves;
}

const QString kNoDiagrams =
    u"お送りする参考図がありません（まだ送っていない、ご自分の参考図が無いか、中身がありません）"_s;

// The list is built once, on the first call, and then kept, so payloads_data and payloads index
// the same cases.
const std::vector<PayloadCase>& payloadCases()
{
    using T = RefTree;
    using I = PayloadInputs;
    static const std::vector<PayloadCase> cases{
        {"the root alone", [](T&, I&) {}, 0, kNoDiagrams, "[]"},
        {"empty diagrams only", [](T& t, I&) { t.addVariation(u"R"_s, {}, 3); }, 0, kNoDiagrams, "[]"},
        {"a diagram under an unsent empty one",
         [](T& t, I&) {
             // v1 is empty but has to go along, since v2 hangs from it and would have no parent at
             // the other end. Two nodes are sent and one is counted. The fourth element of the
             // move is dropped on the way.
             t.addVariation(u"R"_s, {}, 3);
             t.addVariation(u"v1"_s, {Json::array({"B", 3, 3, "extra"})}, std::nullopt);
         },
         1, {},
         R"([{"id":"c1_5_v1","parent":"R","from_move":3,"moves":[],"text":"","marks":[]},)"
         R"({"id":"c1_5_v2","parent":"c1_5_v1","from_move":null,"moves":[["B",3,3]],"text":"","marks":[]}])"},
        {"a parent sent before and a loaded one",
         [](T& t, I& in) {
             // v1 went out earlier as c1_3_v1 and c2_9_v4 was loaded, so neither is sent again.
             // Their children v2 and v3 go, with c1_3_v1 and c2_9_v4 as parents. The node added
             // with its own id takes no number, which is why the last one is v3.
             t.addVariation(u"R"_s, {Json::array({"B", 1, 1})}, std::nullopt);
             t.addNodeWithId(u"c2_9_v4"_s, u"R"_s, {}, u"相手の図"_s, std::nullopt);
             t.addVariation(u"v1"_s, {}, std::nullopt, u"続き"_s);
             t.addVariation(u"c2_9_v4"_s, {}, std::nullopt, u"返し"_s);
             in.sent.insert(u"v1"_s, u"c1_3_v1"_s);
             in.loaded.insert(u"c2_9_v4"_s);
             in.colour = 2;
             in.now = 1735689600000;
         },
         2, {},
         R"([{"id":"c2_1735689600000_v2","parent":"c1_3_v1","from_move":null,"moves":[],"text":"続き","marks":[]},)"
         R"({"id":"c2_1735689600000_v3","parent":"c2_9_v4","from_move":null,"moves":[],"text":"返し","marks":[]}])"},
        {"texts, labels and kinds",
         [](T& t, I& in) {
             // v1 has no text handed over and keeps its comment. For v2 the text handed over wins
             // and loses its outer blanks, the full-width one included. v3 has only blanks for
             // text but still goes because of its marks: the kind XX is dropped and labels are cut
             // to three code points, so three faces stay whole although they take six UTF-16
             // units.
             t.addVariation(u"R"_s, {}, std::nullopt, u"コメント"_s);
             t.addVariation(u"R"_s, {}, std::nullopt, u"使われない"_s);
             t.addVariation(u"R"_s, {}, std::nullopt);
             in.texts.insert(u"v2"_s, u"　 画面の文 \n"_s);
             in.texts.insert(u"v3"_s, u" "_s);
             in.marks.insert(u"v3"_s, {{40, u"LB"_s, u"ABCD"_s}, {41, u"XX"_s, {}}, {42, u"SH"_s, {}},
                                     {43, u"LB"_s, kFace + kFace + kFace + u"A"_s}});
         },
         3, {},
         R"([{"id":"c1_5_v1","parent":"R","from_move":null,"moves":[],"text":"コメント","marks":[]},)"
         R"({"id":"c1_5_v2","parent":"R","from_move":null,"moves":[],"text":"画面の文","marks":[]},)"
         R"({"id":"c1_5_v3","parent":"R","from_move":null,"moves":[],"text":"","marks":[[40,"LB","ABC"],[42,"SH",""],)"
         R"([43,"LB","😀😀😀"]]}])"},
        {"21 diagrams, one with content",
         [](T& t, I&) {
             // Each diagram hangs from the one before and only the last has a move. Its 20 empty
             // ancestors have to go along, so the limit of 20 is broken although the count is 1.
             QString parent = u"R"_s;
             for (int i = 0; i < 21; ++i)
                 parent = t.addVariation(parent, i == 20 ? movesOf(1) : QList<Json>{}, std::nullopt).id;
         },
         1, u"参考図は1回に20図までです（いくつかに分けてお送りください）"_s, {}},
        {"100 moves", [](T& t, I&) { t.addVariation(u"R"_s, movesOf(100), std::nullopt); }, 1, {}, {}},
        {"101 moves", [](T& t, I&) { t.addVariation(u"R"_s, movesOf(101), std::nullopt); }, 1,
         u"参考図は1図100手までです"_s, {}},
        {"a wire id beyond 40 characters",
         [](T& t, I& in) {
             // The prefix c1_1735689600000_ takes 17 characters and the name 31, which makes 48.
             // The error is set, yet the nodes are still filled in, as the expected list shows.
             t.addNodeWithId(u"line_of_the_famous_ladder_study"_s, u"R"_s, {}, u"長い名"_s, std::nullopt);
             in.now = 1735689600000;
         },
         1, u"参考図の形が正しくありません"_s,
         R"([{"id":"c1_1735689600000_line_of_the_famous_ladder_study","parent":"R","from_move":null,"moves":[],)"
         R"("text":"長い名","marks":[]}])"},
    };
    return cases;
}

}  // namespace

// The rows of a _data slot feed the slot of the same name, and each run builds its own tree and
// inputs, so no case sees what another one left.
class TestMailRefs : public QObject {
    Q_OBJECT
private slots:
    // A wire id is 1 to 40 ASCII letters, digits or underscores.
    void wireIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("fits");
        QTest::newRow("a sent id") << u"c2_1735689600000_v3"_s << true;
        QTest::newRow("40 characters") << QString(40, u'a') << true;
        QTest::newRow("41 characters") << QString(41, u'a') << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("a dash") << u"c1-5"_s << false;
        // A plain $ in a regular expression also matches before a final line break, so the pattern
        // needs a stricter end than that.
        QTest::newRow("a trailing line break") << u"c1_5\n"_s << false;
        QTest::newRow("a letter beyond ASCII") << u"c1_é"_s << false;
        QTest::newRow("full-width digits") << u"c１"_s << false;
    }
    void wireIds()
    {
        QFETCH(QString, id);
        QFETCH(bool, fits);
        QCOMPARE(mail_refs_346::kRefsIdRe().match(id).hasMatch(), fits);
    }

    // The date is taken as written, without a change of time zone: the row ending in Z stays on 31
    // December wherever the test runs. Leading zeros go, so 03-07 becomes 3月7日. Other forms give
    // an empty text.
    void shortDates_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("shortDate");
        QTest::newRow("date and time") << u"2025-03-07 10:00"_s << u"3月7日"_s;
        QTest::newRow("year end") << u"2025-12-31T23:59:59Z"_s << u"12月31日"_s;
        QTest::newRow("slashes") << u"2025/03/07"_s << QString();
        QTest::newRow("two-digit year") << u"25-03-07"_s << QString();
        QTest::newRow("full-width digits") << u"２０２５-03-07"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void shortDates()
    {
        QFETCH(QString, date);
        QFETCH(QString, shortDate);
        QCOMPARE(mail_refs_346::refsDateShort(date), shortDate);
    }

    void loadOps_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("treeIds");
        QTest::addColumn<QString>("ops");
        // The reply lists sending 2 first, but its node hangs from one in sending 1, so the order
        // by number is what puts the parent in place. Numbers are read leniently: "12" gives 12,
        // "4" gives 4 and 4.9 is cut to 4. Moves and marks that are too short are dropped, as is
        // the blank line in the text. The date "x" cannot be read, so only the name is shown.
        QTest::newRow("sendings in the order of their numbers")
            << QByteArray(R"({"sends":[{"no":2,"name":"次郎","date":"x","nodes":[{"id":"c2_9_v1","parent":"c1_5_v1"}]},)"
                          R"({"no":1,"name":"太郎","date":"2025-03-07 10:00","nodes":[{"id":"c1_5_v1","from_move":"12",)"
                          R"("text":" 初手 \n\n二手目","moves":[["B",3,3],["W","4",4.9],["B",1],7],)"
                          R"("marks":[[40,"TR",""],[41,"LB","A"],[1,2]]}]}]})")
            << QStringList{}
            << uR"(c1_5_v1<R@12 [["B",3,3],["W",4,4]] 〔太郎・3月7日〕| 初手 |二手目 {40 TR } {41 LB A} / )"
               uR"(c2_9_v1<c1_5_v1@- [] 〔次郎〕)"_s;
        // c1_5_v3 names c1_5_v2, which comes only after it, and is dropped: a parent has to be in
        // the tree or earlier in the reply. c1_5_v2 finds v7 in the tree, and a null parent means
        // the root R.
        QTest::newRow("known, malformed and orphaned ids passed over")
            << QByteArray(R"({"sends":[{"no":1,"name":"太郎","nodes":[{"id":"c1_5_v1"},{"id":"c1-5"},)"
                          R"({"id":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},{"id":"c1_5_v3","parent":"c1_5_v2"},)"
                          R"({"id":"c1_5_v2","parent":"v7"},7,{"id":"c1_5_v4","parent":null}]}]})")
            << QStringList{u"c1_5_v1"_s, u"v7"_s} << uR"(c1_5_v2<v7@- [] 〔太郎〕 / c1_5_v4<R@- [] 〔太郎〕)"_s;
        QTest::newRow("nothing sent") << QByteArray(R"({"sends":[]})") << QStringList{} << QString();
        // The 3 is skipped without spoiling the rest, and a missing name leaves the brackets
        // empty.
        QTest::newRow("a sending that is no object") << QByteArray(R"({"sends":[3,{"no":1,"nodes":[{"id":"a"}]}]})")
                                                    << QStringList{} << u"a<R@- [] 〔〕"_s;
    }
    void loadOps()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, treeIds);
        QFETCH(QString, ops);
        const QSet<QString> ids(treeIds.cbegin(), treeIds.cend());
        QCOMPARE(opsText(mail_refs_346::refsLoadOps(sendsOf(reply), ids)), ops);
    }

    // More diagrams, moves or sendings than there can be make the reply unreadable.
    void unreadableSendings_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("readable");
        // Writes a JSON list with the same node repeated, so a row differs from its neighbour at
        // the limit only in the count.
        const auto nodes = [](int count, const QByteArray& node) {
            QByteArray list = "[";
            for (int i = 0; i < count; ++i)
                list += (i ? "," : "") + node;
            return list + "]";
        };
        QTest::newRow("20 diagrams") << R"({"sends":[{"nodes":)" + nodes(20, "{}") + "}]}" << true;
        QTest::newRow("21 diagrams") << R"({"sends":[{"nodes":)" + nodes(21, "{}") + "}]}" << false;
        QTest::newRow("100 moves") << R"({"sends":[{"nodes":[{"moves":)" + nodes(100, R"(["B",1,1])") + "}]}]}" << true;
        QTest::newRow("101 moves") << R"({"sends":[{"nodes":[{"moves":)" + nodes(101, R"(["B",1,1])") + "}]}]}" << false;
        // A wrong type makes the reply unreadable, while an absent list, in the next row, reads as
        // no sendings.
        QTest::newRow("sends no list") << QByteArray(R"({"sends":{}})") << false;
        QTest::newRow("sends absent") << QByteArray("{}") << true;
    }
    void unreadableSendings()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, readable);
        QCOMPARE(MailRefSend::listOf(kvjson::parse(QByteArrayView(reply))).has_value(), readable);
    }

    // Which diagrams go, under which wire ids and parents, and the refusals in order.
    void payloads_data()
    {
        // The table carries only an index, because the setup functions live in payloadCases.
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < payloadCases().size(); ++i)
            QTest::newRow(payloadCases()[i].name) << int(i);
    }
    void payloads()
    {
        QFETCH(int, index);
        const PayloadCase& c = payloadCases()[std::size_t(index)];
        RefTree tree;
        PayloadInputs in;
        c.setup(tree, in);
        const RefsPayload payload =
            mail_refs_346::buildRefsPayload(in.colour, in.loaded, in.marks, in.sent, in.now, in.texts, tree);
        QCOMPARE(payload.count, c.count);
        QCOMPARE(payload.error.value_or(QString()), c.error);
        // idMap leads from tree id to wire id. The reverse lookup below gives an empty key for a
        // wire id the map lacks, so together the checks tie every node sent to a tree node.
        QCOMPARE(payload.idMap.size(), payload.nodes.size());
        for (const Json& node : payload.nodes)
            QCOMPARE(payload.idMap.key(kvjson::stringOr(node, "id")).isEmpty(), false);
        if (!c.nodes.isEmpty()) {
            Json nodes = Json::array();
            for (const Json& node : payload.nodes)
                nodes.push_back(node);
            // Compares the written bytes, so the order of the keys counts as well.
            QCOMPARE(kvjson::dumpBytes(nodes), c.nodes);
        }
    }

    void longTextsAreCutByCodePoints()
    {
        RefTree tree;
        // After trimming, the face, 999 あ and い make 1001 code points; the limit of 1000 drops the
        // い. The face takes two UTF-16 units, so a cut by units would lose the last あ as well.
        tree.addVariation(u"R"_s, {}, std::nullopt, u"  "_s + kFace + QString(999, u'あ') + u"い  "_s);
        const RefsPayload payload = mail_refs_346::buildRefsPayload(1, {}, {}, {}, 5, {}, tree);
        const QString text = kvjson::stringOr(payload.nodes.at(0), "text");
        QCOMPARE(text, kFace + QString(999, u'あ'));  // 1001 code points, blanks trimmed first
    }

    // A sending from the game's end to the opponent's inbox, and loaded back by both.
    void sentDeliveredAndLoaded()
    {
        MailClientsFixture clients;
        QVERIFY(clients.start(u"taro"_s, u"jiro"_s));
        MailAnticipationClient& taro = *clients.me;
        MailAnticipationClient& jiro = *clients.them;
        const qint64 game = clients.service->mailGames().create(u"taro"_s, u"jiro"_s);
        const MailRefsLink link = mailRefsLinkFor(taro, game, 1);
        // Already in wire form, since the link sends nodes as they are given; the second has no
        // content and is there to test the parent link.
        const QList<Json> nodes{
            Json{{"id", "c1_5_v1"}, {"parent", "R"}, {"from_move", 3}, {"moves", Json::array({Json::array({"B", 2, 2})})},
                 {"text", "ここが急所"}, {"marks", Json::array({Json::array({20, "CR", ""})})}},
            Json{{"id", "c1_5_v2"}, {"parent", "c1_5_v1"}, {"from_move", nullptr}, {"moves", Json::array()},
                 {"text", ""}, {"marks", Json::array()}}};
        {
            // The game is still going on, so the service refuses with 409. This has to come before
            // jiro resigns below.
            AWAIT_FAILURE(early, link.sendRefs(nodes, u"ご参考に"_s));
            QCOMPARE(early.status, 409);
        }
        AWAIT_VALUE(resigned, jiro.resign(game, 2));
        Q_UNUSED(resigned);
        {
            // Colour 1 is taro's, so jiro gets 403 for it. Both refusals in this block come after
            // the resignation; before it, the 409 above could hide them.
            AWAIT_FAILURE(notTheirs, mailRefsLinkFor(jiro, game, 1).sendRefs(nodes, u""_s));
            QCOMPARE(notTheirs.status, 403);
            AWAIT_FAILURE(malformed, link.sendRefs({Json{{"id", "c1-5"}}}, u""_s));
            QCOMPARE(malformed.status, 400);
        }
        AWAIT_VALUE(figures, link.sendRefs(nodes, u"ご参考に"_s));
        // The service counts both nodes, the empty one included, unlike the count in RefsPayload.
        QCOMPARE(figures, 2);

        AWAIT_VALUE(inbox, jiro.inboxData(u"jiro"_s));
        // One message only: the three refused sendings left nothing in the inbox, and the sending
        // below has number 1.
        QCOMPARE(inbox.messages.size(), 1);
        const MailMessage& mail = inbox.messages.at(0);
        QCOMPARE(mail.refsNo, 1);
        QCOMPARE(mail.from, u"taro"_s);
        QCOMPARE(mail.gameId, game);
        QCOMPARE(mail.body, u"ご参考に"_s);
        QVERIFY(mail.unread && mail.hasKifu);

        AWAIT_VALUE(sends, mailRefsLinkFor(jiro, game, 2).refsOf());
        QCOMPARE(sends.size(), 1);
        QCOMPARE(sends.at(0).no, 1);
        QCOMPARE(sends.at(0).name, u"taro"_s);
        // With no ids in the tree, neither node is taken for known and both become operations.
        const QList<RefsLoadOp> ops = mail_refs_346::refsLoadOps(sends, {});
        QCOMPARE(ops.size(), 2);
        // The service sets the date, so the expected line is worked out from the reply and not
        // written as a constant.
        QCOMPARE(ops.at(0).lines.at(0), u"〔taro・%1〕"_s.arg(mail_refs_346::refsDateShort(sends.at(0).date)));
        QCOMPARE(ops.at(0).lines.at(1), u"ここが急所"_s);
        QVERIFY(ops.at(0).fromMove == 3);
        QVERIFY(ops.at(0).marks == (QList<MailRefMark>{{20, u"CR"_s, QString()}}));
        QCOMPARE(ops.at(1).parent, u"c1_5_v1"_s);
        // The sender can load the sending too, through the same link it was sent with.
        AWAIT_VALUE(own, link.refsOf());
        QCOMPARE(own.size(), 1);
    }
};

KORVANE_TEST(TestMailRefs)
#include "test_mail_refs.moc"
