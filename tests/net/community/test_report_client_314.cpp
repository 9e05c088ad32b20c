/*
 * Checks the rules for reporting chat lines and mails: what may be reported, how a line is split
 * into author and text, and how the JSON payload is put together. These are plain function calls
 * without network or shared state. A KvReportPick, as kvSplitNamedLine() returns it, is also what
 * kvReportPayload() takes. Each _data slot fills the table for the slot of the same name, which
 * QTest runs once per row.
 */
#include "net/community/report_client_314.h"
#include "support/test_registry.h"
#include "support/texts.h"
#include "util/json/json.h"

#include <QTest>

using namespace report_client_314;

class TestReportClient314 : public QObject {
    Q_OBJECT
private slots:
    // A line can be picked if its author is not blank, is not the user, and neither flag is set.
    // Each refusing row breaks just one of these conditions.
    void pickable_data()
    {
        QTest::addColumn<QString>("myName");
        QTest::addColumn<QString>("author");
        QTest::addColumn<bool>("mine");
        QTest::addColumn<bool>("system");
        QTest::addColumn<bool>("pickable");
        QTest::newRow("someone else") << "taro" << "hanako" << false << false << true;
        QTest::newRow("own name once trimmed") << " taro" << "taro\u3000" << false << false << false;
        QTest::newRow("blank author") << "taro" << "  " << false << false << false;
        // The flag is enough by itself, even though the names differ.
        QTest::newRow("own line") << "taro" << "hanako" << true << false << false;
        QTest::newRow("system line") << "taro" << "hanako" << false << true << false;
        // An empty name of one's own matches nobody, so other people's lines stay pickable.
        QTest::newRow("no name of my own") << "" << "hanako" << false << false << true;
    }
    void pickable()
    {
        QFETCH(QString, myName);
        QFETCH(QString, author);
        QFETCH(bool, mine);
        QFETCH(bool, system);
        QFETCH(bool, pickable);
        QCOMPARE(kvReportPickable(myName, author, mine, system), pickable);
    }

    void pickableDefaultsToNeitherOwnNorSystem()
    {
        // Leaves out the last two arguments, which must default to false.
        QVERIFY(kvReportPickable(QStringLiteral("taro"), QStringLiteral("hanako")));
    }

    // Only the full-width colon separates, and both parts must have something left after trimming;
    // otherwise there is no pick at all.
    void splitNamedLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("split");
        QTest::addColumn<QString>("by");
        QTest::addColumn<QString>("text");
        QTest::newRow("name and text") << "hanako：よろしく" << true << "hanako" << "よろしく";
        QTest::newRow("parts trimmed") << " hanako ： よろしく " << true << "hanako" << "よろしく";
        // Later colons belong to the text, so "hanako：黒：白" gives "hanako" and "黒：白".
        QTest::newRow("split at the first colon") << "hanako：黒：白" << true << "hanako" << "黒：白";
        QTest::newRow("colon first") << "：よろしく" << false << "" << "";
        QTest::newRow("blank name") << "  ：よろしく" << false << "" << "";
        QTest::newRow("nothing after the colon") << "hanako：" << false << "" << "";
        QTest::newRow("blanks after the colon") << "hanako：\u3000 " << false << "" << "";
        QTest::newRow("half-width colon only") << "hanako:よろしく" << false << "" << "";
        QTest::newRow("empty") << "" << false << "" << "";
    }
    void splitNamedLine()
    {
        QFETCH(QString, line);
        QFETCH(bool, split);
        QFETCH(QString, by);
        QFETCH(QString, text);
        const std::optional<KvReportPick> pick = kvSplitNamedLine(line);
        QCOMPARE(pick.has_value(), split);
        // Rows without a split have nothing to compare; their by and text columns are just filler.
        if (pick)
            QCOMPARE(*pick, (KvReportPick{by, text}));
    }

    // Positions count from 0, and equal lines are kept apart: "a" appears under 0 and again under
    // 2.
    void numbered()
    {
        const QStringList lines{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")};
        const QList<std::pair<qsizetype, QString>> expected{
            {0, QStringLiteral("a")}, {1, QStringLiteral("b")}, {2, QStringLiteral("a")}};
        QCOMPARE(kvNumbered(lines), expected);
        QVERIFY(kvNumbered(QStringList()).isEmpty());
    }

    // A mail has to be personal, received and from a named sender other than the user, with names
    // compared after trimming. Each refusing row breaks one condition.
    void mailReportable_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("me");
        QTest::addColumn<bool>("personal");
        QTest::addColumn<bool>("received");
        QTest::addColumn<bool>("reportable");
        QTest::newRow("personal, received, from someone else") << "hanako" << "taro" << true << true << true;
        QTest::newRow("not personal") << "hanako" << "taro" << false << true << false;
        QTest::newRow("not received") << "hanako" << "taro" << true << false << false;
        QTest::newRow("from me once trimmed") << " taro " << "taro" << true << true << false;
        QTest::newRow("blank sender") << " " << "taro" << true << true << false;
    }
    void mailReportable()
    {
        QFETCH(QString, sender);
        QFETCH(QString, me);
        QFETCH(bool, personal);
        QFETCH(bool, received);
        QFETCH(bool, reportable);
        QCOMPARE(kvMailReportable(sender, me, personal, received), reportable);
    }

    // Title and body are joined by a line break only when both have content. A blank part is
    // dropped together with the break, and the remaining part keeps its own blanks, since trimming
    // happens later in kvReportPayload().
    void mailReportText_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("both") << "件名" << "本文です" << "件名\n本文です";
        QTest::newRow("blank body: the title as it is") << " 件名 " << " \n " << " 件名 ";
        QTest::newRow("empty title") << "" << " 本文 " << " 本文 ";
        // Two blank parts give an empty text, not the blanks themselves.
        QTest::newRow("both blank") << "\u3000" << " " << "";
    }
    void mailReportText()
    {
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, text);
        QCOMPARE(kvMailReportText(title, body), text);
    }

    // Note, author, text and spot are trimmed; place alone goes out untouched, so " lobby" keeps
    // its leading blank.
    void payload_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("by");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("spot");
        QTest::addColumn<QByteArray>("json");

        QTest::newRow("trimmed, place as it is")
            << " ご確認ください " << " hanako " << " ひどい言葉 " << " lobby" << " 公式対局室 "
            << QByteArray(R"({"place":" lobby","spot":"公式対局室","target":"hanako","text":"ひどい言葉","note":"ご確認ください"})");
        // A blank note does not remove the key; it is sent as an empty string.
        QTest::newRow("blank note") << " \u3000" << "hanako" << "x" << "mail" << "対局#12"
                                    << QByteArray("{\"place\":\"mail\",\"spot\":\"対局#12\",\"target\":\"hanako\","
                                                  "\"text\":\"x\",\"note\":\"\"}");
    }
    void payload()
    {
        QFETCH(QString, note);
        QFETCH(QString, by);
        QFETCH(QString, text);
        QFETCH(QString, place);
        QFETCH(QString, spot);
        QFETCH(QByteArray, json);
        // Comparing the dumped bytes also fixes the key order place, spot, target, text, note.
        QCOMPARE(kvjson::dumpBytes(kvReportPayload(note, KvReportPick{by, text}, place, spot)), json);
    }

    // Text is limited to 2000 and note to 200 code points; anything beyond is cut off silently.
    void payloadCuts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("sentText");
        QTest::addColumn<QString>("sentNote");
        QTest::newRow("2500 characters") << QString(2500, u'言') << QString(250, u'字') << QString(2000, u'言')
                                         << QString(200, u'字');
        QTest::newRow("at the limits") << QString(2000, u'言') << QString(200, u'字') << QString(2000, u'言')
                                       << QString(200, u'字');
        // Order matters: the text has 2002 characters with its blanks, and trimming first leaves
        // exactly 2000. Cutting first would keep the leading blank and lose the last character.
        QTest::newRow("cut after trimming") << u' ' + QString(2000, u'言') + u' ' << u' ' + QString(200, u'字')
                                            << QString(2000, u'言') << QString(200, u'字');
        // kFace is one code point but two UTF-16 units. 1999 letters and one face make 2000 code
        // points in 2001 units, so a cut by QString length would split the pair. The second face
        // is number 2001 and goes; in the note, the "c" is number 201.
        QTest::newRow("code points, pairs kept whole")
            << QString(1999, u'a') + kFace + kFace << QString(199, u'b') + kFace + u'c'
            << QString(1999, u'a') + kFace << QString(199, u'b') + kFace;
    }
    void payloadCuts()
    {
        QFETCH(QString, text);
        QFETCH(QString, note);
        QFETCH(QString, sentText);
        QFETCH(QString, sentNote);
        const Json payload = kvReportPayload(note, KvReportPick{QStringLiteral("hanako"), text},
                                             QStringLiteral("game"), QStringLiteral("g1"));
        QCOMPARE(kvjson::stringOr(payload, "text"), sentText);
        QCOMPARE(kvjson::stringOr(payload, "note"), sentNote);
    }
};

KORVANE_TEST(TestReportClient314)
#include "test_report_client_314.moc"
