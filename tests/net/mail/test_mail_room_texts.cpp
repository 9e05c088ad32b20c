/*
 * Pins what the mail room shows for a message, a finished game, the remaining fee days and a
 * replayed game, and when a message may be reported. The summary and report checks are table
 * driven: the slot ending in _data fills named columns, and the slot of the same name runs once
 * per row and fetches them. 太郎 stands for the member at the screen in the report checks, so 次郎
 * counts as somebody else.
 */
#include "net/mail/mail_room_texts.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace mail_room_screen;

namespace {

// The id goes into the body, so id 2 reads 本文2 and comparing text alone shows which message was
// picked.
MailMessage textsMessage(qint64 id, const QString& from, bool personal, const QString& trashFrom = {})
{
    MailMessage m;
    m.id = id;
    m.from = from;
    m.body = u"本文%1"_s.arg(id);
    m.personal = personal;
    m.trashFrom = trashFrom;
    return m;
}

}  // namespace

class TestMailRoomTexts : public QObject {
    Q_OBJECT
private slots:
    void paneBody()
    {
        const QList<MailMessage> list{textsMessage(1, u"a"_s, true), textsMessage(2, u"b"_s, true)};
        // With no message chosen the first of the list is shown; a chosen one wins over the order,
        // and an empty list gives an empty text.
        QCOMPARE(inboxPaneBody(list, nullptr), u"本文1"_s);
        QCOMPARE(inboxPaneBody(list, &list.at(1)), u"本文2"_s);
        QCOMPARE(inboxPaneBody({}, nullptr), QString());
    }

    void summary_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("timeLabel");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("text");
        QTest::newRow("everything")
            << u"ranking"_s << u"持ち時間30日"_s << u"2025-04-01 10:00:00"_s
            << u"対局#42　ルカノ　19路盤　対局時間：持ち時間30日\n黒：太郎　白：次郎\n手数：211　結果：黒中押し勝ち\n"
               "開始：25/03/07 09:05:00　終局：25/04/01 10:00:00"_s;
        // An empty part disappears together with its label and separator, so no bare 終局： is left
        // at the end of the last line.
        QTest::newRow("no kind, time label or end")
            << QString() << QString() << QString()
            << u"対局#42　19路盤\n黒：太郎　白：次郎\n手数：211　結果：黒中押し勝ち\n開始：25/03/07 09:05:00"_s;
        QTest::newRow("other kind") << u"lesson"_s << QString() << QString()
                                    << u"対局#42　全部　19路盤\n黒：太郎　白：次郎\n手数：211　結果：黒中押し勝ち\n"
                                       "開始：25/03/07 09:05:00"_s;
    }
    void summary()
    {
        QFETCH(QString, kind);
        QFETCH(QString, timeLabel);
        QFETCH(QString, end);
        QFETCH(QString, text);
        MailFinishedGame g;
        g.gameId = 42;
        g.kind = kind;
        g.size = 19;
        g.timeLabel = timeLabel;
        g.black = u"太郎"_s;
        g.white = u"次郎"_s;
        g.moves = 211;
        g.resultLabel = u"黒中押し勝ち"_s;
        // The start is written with T and Z, the end in the table with a blank; both come out in
        // the same short form, and 09:05:00Z stays 09:05:00.
        g.sTime = u"2025-03-07T09:05:00Z"_s;
        g.eTime = end;
        QCOMPARE(finishedSummary(g), text);
    }

    void feeLabel()
    {
        QCOMPARE(mailFeeDaysLabel(87), u"会費残日数：87"_s);
        QCOMPARE(mailFeeDaysLabel(std::nullopt), u"会費残日数：－"_s);
    }

    // Exact komi, moves without passes, the result with its SGF text, the start as date.
    void replayHeader()
    {
        MailSnapshot snap;
        // The two komi values differ, so the 6.5 expected in the header can only come from
        // komiExact.
        snap.komi = 6;
        snap.komiExact = Json(6.5);
        // The third entry is a pass at -1,-1, so four entries give a moveCount of 3.
        snap.history = {{1, 2, 2}, {2, 3, 3}, {1, -1, -1}, {2, 4, 4}};
        snap.result = Json{{"reason", "resign"}, {"winner", "black"}};
        kentou_sgf::KtKifuHeader h = mailReplayHeaderOf(u"太郎"_s, u"交遊メール対局"_s, snap, u"2025-03-07 09:05:00"_s, u"次郎"_s);
        QCOMPARE(h.roomLabel, u"交遊メール対局"_s);
        QCOMPARE(h.black, u"太郎"_s);
        QCOMPARE(h.white, u"次郎"_s);
        QCOMPARE(QString::fromStdString(h.komi.dump()), u"6.5"_s);
        QCOMPARE(h.handicap, 0);
        QCOMPARE(h.moveCount, 3);
        QVERIFY(h.date.has_value());
        QCOMPARE(h.date->date(), QDate(2025, 3, 7));
        QCOMPARE(h.reText, u"B+R"_s);
        QVERIFY(h.result == *snap.result);
        QVERIFY(!h.eventTitle);

        // Without a result the header holds JSON null and no result text, and a start that is no
        // date leaves the date unset.
        snap.result.reset();
        h = mailReplayHeaderOf(u"太郎"_s, QString(), snap, u"いつか"_s, u"次郎"_s);
        QVERIFY(h.result.is_null());
        QVERIFY(!h.reText);
        QVERIFY(!h.date);
    }

    // Only a personal message of another member that came to the inbox.
    void reportable_data()
    {
        QTest::addColumn<int>("boxIndex");
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("personal");
        QTest::addColumn<QString>("trashFrom");
        QTest::addColumn<bool>("reportable");
        QTest::newRow("inbox personal") << int(MailBoxKind::inbox) << u"次郎"_s << true << QString() << true;
        QTest::newRow("inbox game notice") << int(MailBoxKind::inbox) << u"次郎"_s << false << QString() << false;
        QTest::newRow("inbox from me") << int(MailBoxKind::inbox) << u"太郎"_s << true << QString() << false;
        // In the trash the box of origin decides: the same message is reportable when it came from
        // the inbox and not when it came from sent.
        QTest::newRow("trash from inbox") << int(MailBoxKind::trash) << u"次郎"_s << true << u"inbox"_s << true;
        QTest::newRow("trash from sent") << int(MailBoxKind::trash) << u"次郎"_s << true << u"sent"_s << false;
        QTest::newRow("sent box") << int(MailBoxKind::sent) << u"次郎"_s << true << QString() << false;
    }
    void reportable()
    {
        QFETCH(int, boxIndex);
        const auto box = MailBoxKind(boxIndex);
        QFETCH(QString, from);
        QFETCH(bool, personal);
        QFETCH(QString, trashFrom);
        QFETCH(bool, reportable);
        QCOMPARE(mailMessageReportable(box, textsMessage(1, from, personal, trashFrom), u"太郎"_s), reportable);
    }
};

KORVANE_TEST(TestMailRoomTexts)
#include "test_mail_room_texts.moc"
