#include "localservice/local_service.h"
#include "net/api/kv_relogin.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_refs_346.h"
#include "net/mail/mail_refs_link.h"
#include "support/await_outcome.h"
#include "support/test_registry.h"
#include "util/async/manual_clock.h"

#include <QStringList>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QList<MailRefSend> sendsOf(const QByteArray& reply)
{
    return MailRefSend::listOf(kvjson::parse(QByteArrayView(reply))).value_or(QList<MailRefSend>());
}

// "id<parent@from [moves] lines… {marks}" per op, joined by " / ".
QString opsText(const QList<RefsLoadOp>& ops)
{
    QStringList out;
    for (const RefsLoadOp& op : ops) {
        QString text = op.id + u'<' + op.parent + u'@' + (op.fromMove ? QString::number(*op.fromMove) : u"-"_s);
        Json moves = Json::array();
        for (const Json& m : op.moves)
            moves.push_back(m);
        text += u' ' + kvjson::textForm(moves) + u' ' + op.lines.join(u'|');
        for (const MailRefMark& m : op.marks)
            text += u" {%1 %2 %3}"_s.arg(m.point).arg(m.kind, m.label);
        out.append(text);
    }
    return out.join(u" / "_s);
}

}  // namespace

class TestMailRefs : public QObject {
    Q_OBJECT
private slots:
    void wireIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("fits");
        QTest::newRow("a sent id") << u"c2_1735689600000_v3"_s << true;
        QTest::newRow("40 characters") << QString(40, u'a') << true;
        QTest::newRow("41 characters") << QString(41, u'a') << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("a dash") << u"c1-5"_s << false;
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
        QTest::newRow("sendings in the order of their numbers")
            << QByteArray(R"({"sends":[{"no":2,"name":"次郎","date":"x","nodes":[{"id":"c2_9_v1","parent":"c1_5_v1"}]},)"
                          R"({"no":1,"name":"太郎","date":"2025-03-07 10:00","nodes":[{"id":"c1_5_v1","from_move":"12",)"
                          R"("text":" 初手 \n\n二手目","moves":[["B",3,3],["W","4",4.9],["B",1],7],)"
                          R"("marks":[[40,"TR",""],[41,"LB","A"],[1,2]]}]}]})")
            << QStringList{}
            << uR"(c1_5_v1<R@12 [["B",3,3],["W",4,4]] 〔太郎・3月7日〕| 初手 |二手目 {40 TR } {41 LB A} / )"
               uR"(c2_9_v1<c1_5_v1@- [] 〔次郎〕)"_s;
        QTest::newRow("known, malformed and orphaned ids passed over")
            << QByteArray(R"({"sends":[{"no":1,"name":"太郎","nodes":[{"id":"c1_5_v1"},{"id":"c1-5"},)"
                          R"({"id":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},{"id":"c1_5_v3","parent":"c1_5_v2"},)"
                          R"({"id":"c1_5_v2","parent":"v7"},7,{"id":"c1_5_v4","parent":null}]}]})")
            << QStringList{u"c1_5_v1"_s, u"v7"_s} << uR"(c1_5_v2<v7@- [] 〔太郎〕 / c1_5_v4<R@- [] 〔太郎〕)"_s;
        QTest::newRow("nothing sent") << QByteArray(R"({"sends":[]})") << QStringList{} << QString();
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
        QTest::newRow("sends no list") << QByteArray(R"({"sends":{}})") << false;
        QTest::newRow("sends absent") << QByteArray("{}") << true;
    }
    void unreadableSendings()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, readable);
        QCOMPARE(MailRefSend::listOf(kvjson::parse(QByteArrayView(reply))).has_value(), readable);
    }

    // A sending from the game's end to the opponent's inbox, and loaded back by both.
    void sentDeliveredAndLoaded()
    {
        KvRelogin::end();
        ManualClock clock;
        LocalService service;
        QVERIFY(service.listen(QHostAddress::LocalHost, 0, 0));
        MailAnticipationClient taro(service.mailBase());
        MailAnticipationClient jiro(service.mailBase());
        QVERIFY(awaitOutcome(taro.login(u"taro"_s, u"pw"_s))->ok());
        QVERIFY(awaitOutcome(jiro.login(u"jiro"_s, u"pw"_s))->ok());
        const qint64 game = service.mailGames().create(u"taro"_s, u"jiro"_s);
        const MailRefsLink link = mailRefsLinkFor(taro, game, 1);
        const QList<Json> nodes{
            Json{{"id", "c1_5_v1"}, {"parent", "R"}, {"from_move", 3}, {"moves", Json::array({Json::array({"B", 2, 2})})},
                 {"text", "ここが急所"}, {"marks", Json::array({Json::array({20, "CR", ""})})}},
            Json{{"id", "c1_5_v2"}, {"parent", "c1_5_v1"}, {"from_move", nullptr}, {"moves", Json::array()},
                 {"text", ""}, {"marks", Json::array()}}};
        {
            AWAIT_FAILURE(early, link.sendRefs(nodes, u"ご参考に"_s));
            QCOMPARE(early.status, 409);
        }
        AWAIT_VALUE(resigned, jiro.resign(game, 2));
        Q_UNUSED(resigned);
        {
            AWAIT_FAILURE(notTheirs, mailRefsLinkFor(jiro, game, 1).sendRefs(nodes, u""_s));
            QCOMPARE(notTheirs.status, 403);
            AWAIT_FAILURE(malformed, link.sendRefs({Json{{"id", "c1-5"}}}, u""_s));
            QCOMPARE(malformed.status, 400);
        }
        AWAIT_VALUE(figures, link.sendRefs(nodes, u"ご参考に"_s));
        QCOMPARE(figures, 2);

        AWAIT_VALUE(inbox, jiro.inboxData(u"jiro"_s));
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
        const QList<RefsLoadOp> ops = mail_refs_346::refsLoadOps(sends, {});
        QCOMPARE(ops.size(), 2);
        QCOMPARE(ops.at(0).lines.at(0), u"〔taro・%1〕"_s.arg(mail_refs_346::refsDateShort(sends.at(0).date)));
        QCOMPARE(ops.at(0).lines.at(1), u"ここが急所"_s);
        QVERIFY(ops.at(0).fromMove == 3);
        QVERIFY(ops.at(0).marks == (QList<MailRefMark>{{20, u"CR"_s, QString()}}));
        QCOMPARE(ops.at(1).parent, u"c1_5_v1"_s);
        AWAIT_VALUE(own, link.refsOf());
        QCOMPARE(own.size(), 1);
        KvRelogin::end();
    }
};

KORVANE_TEST(TestMailRefs)
#include "test_mail_refs.moc"
