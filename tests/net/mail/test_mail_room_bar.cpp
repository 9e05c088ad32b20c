/*
 * Checks which buttons the mail room's bar shows and which of them are enabled, given the box, the
 * tab, the selected row and whether a run is going. Smaller rules follow: the label of the play
 * button, the kind of game whose conditions are shown, whether the menus fit in the first row, the
 * font sizes and the joining of phrases. The functions under test get all they need as arguments,
 * so the slots can run in any order. MailBarInputs takes the selected row by pointer, so that row
 * has to outlive the calls made with it.
 */
#include "net/mail/mail_room_bar.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace mail_room_screen;

namespace {

// The usual allowance in the tables; rows that need fewer kinds write their own list.
const QStringList kBarAllKinds{u"ranking"_s, u"friendly"_s, u"free"_s};

// The id is fixed, as these tests look at one message at a time; a refs number of 0 stands for a
// message without diagrams.
MailMessage barMessage(bool kifu, qint64 game, const QString& status, qint64 refs = 0)
{
    MailMessage m;
    m.id = 1;
    m.hasKifu = kifu;
    m.gameId = game;
    m.gameStatus = status;
    m.refsNo = refs;
    return m;
}

// "label" for an enabled button, "(label)" for a disabled one, in the bar's order.
QString barShown(const QList<MailBarButton>& bar)
{
    QStringList out;
    for (const MailBarButton& b : bar)
        out << (b.enabled ? b.label : u'(' + b.label + u')');
    return out.join(u' ');
}

}  // namespace

class TestMailRoomBar : public QObject {
    Q_OBJECT
private slots:
    // The whole bar, idle and while a run goes: 表示, 検討, 送信, the trash and 退室 have
    // no action while sending; the rest keep theirs.
    void buttonTable_data()
    {
        // Boxes travel as int and are cast back in the slot, so MailBoxKind needs no metatype of
        // its own.
        QTest::addColumn<int>("boxIndex");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<int>("selection");  // 0 none, 1 a sent game row, 2 a move draft, 3 refs
        QTest::addColumn<bool>("sending");
        QTest::addColumn<QString>("bar");
        // ルカノホーム appears only in the rows on the ranking tab. With nothing selected the play
        // button is there but disabled.
        QTest::newRow("inbox idle, ranking")
            << int(MailBoxKind::inbox) << u"ranking"_s << 0 << false
            << u"設定 条件 表示 (対局) 送信 話 ※ ルカノホーム ゴミ箱 退室"_s;
        QTest::newRow("inbox sending, ranking")
            << int(MailBoxKind::inbox) << u"ranking"_s << 0 << true
            << u"設定 条件 (表示) (対局) (送信) 話 ※ ルカノホーム (ゴミ箱) (退室)"_s;
        // The diagrams bring 検討 into the inbox's bar. The run disables it, while 対局 stays enabled
        // because a game row is selected.
        QTest::newRow("inbox with refs, sending")
            << int(MailBoxKind::inbox) << u"free"_s << 3 << true << u"設定 条件 (表示) 対局 (検討) (送信) 話 ※ (ゴミ箱) (退室)"_s;
        QTest::newRow("sent game row idle")
            << int(MailBoxKind::sent) << u"friendly"_s << 1 << false << u"設定 条件 表示 再生 検討 送信 話 ※ ゴミ箱 退室"_s;
        // A draft in the queue has no record to replay: the play button reads 戻る and 検討 is absent.
        QTest::newRow("sent move draft")
            << int(MailBoxKind::sent) << u"friendly"_s << 2 << false << u"設定 条件 表示 戻る 送信 話 ※ ゴミ箱 退室"_s;
        // The finished box keeps 再生 and 検討 in place without a selection, both disabled.
        QTest::newRow("finished, nothing picked")
            << int(MailBoxKind::finished) << u"friendly"_s << 0 << false << u"設定 条件 表示 (再生) (検討) 送信 話 ※ ゴミ箱 退室"_s;
        // The same game row that can be replayed from the sent box leaves the play button disabled
        // here.
        QTest::newRow("trash never plays")
            << int(MailBoxKind::trash) << u"friendly"_s << 1 << false << u"設定 条件 表示 (対局) 送信 話 ※ ゴミ箱 退室"_s;
    }
    void buttonTable()
    {
        QFETCH(int, boxIndex);
        const auto box = MailBoxKind(boxIndex);
        QFETCH(QString, tab);
        QFETCH(int, selection);
        QFETCH(bool, sending);
        QFETCH(QString, bar);
        const MailMessage game = barMessage(true, 12, u"playing"_s, selection == 3 ? 2 : 0);
        MailMoveDraft move;
        move.gameId = 12;
        const MailQueueValue draft = move;
        MailBarInputs in;
        in.box = box;
        in.kindTab = tab;
        in.allowed = kBarAllKinds;
        in.sending = sending;
        // Send needs something in the queue, so the table is compared with a filled one. The same
        // inputs are then tried with an empty queue, where send has to be disabled in every row,
        // idle or not.
        in.queueEmpty = false;
        // At most one of the two pointers is set: selections 1 and 3 pick the message, 2 picks the
        // draft, and 0 leaves both null.
        in.selected = selection == 1 || selection == 3 ? &game : nullptr;
        in.selectedDraft = selection == 2 ? &draft : nullptr;
        QCOMPARE(barShown(rightButtonsOf(in)), bar);
        in.queueEmpty = true;
        for (const MailBarButton& b : rightButtonsOf(in))
            if (b.key == MailBarKey::send)
                QVERIFY(!b.enabled);
    }

    void playLabel_data()
    {
        QTest::addColumn<int>("boxIndex");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("kifu");
        QTest::addColumn<QString>("label");
        // The status decides only in the sent box: negotiation gives 対局 and playing gives 再生. The
        // finished box has 再生 and the inbox 対局 in their rows.
        QTest::newRow("sent, negotiation") << int(MailBoxKind::sent) << u"negotiation"_s << true << u"対局"_s;
        QTest::newRow("sent, playing") << int(MailBoxKind::sent) << u"playing"_s << true << u"再生"_s;
        // Without a record neither row check holds, and the label falls back to 戻る.
        QTest::newRow("sent, no record") << int(MailBoxKind::sent) << u"playing"_s << false << u"戻る"_s;
        QTest::newRow("finished") << int(MailBoxKind::finished) << u"playing"_s << true << u"再生"_s;
        QTest::newRow("inbox") << int(MailBoxKind::inbox) << u"negotiation"_s << true << u"対局"_s;
    }
    void playLabel()
    {
        QFETCH(int, boxIndex);
        const auto box = MailBoxKind(boxIndex);
        QFETCH(QString, status);
        QFETCH(bool, kifu);
        QFETCH(QString, label);
        const MailMessage m = barMessage(kifu, 12, status);
        const bool endgame = mailSentEndgameRow(box, nullptr, &m);
        const bool game = mailSentGameRow(box, nullptr, &m);
        // The label is chosen from these two flags, so a row must not count as both.
        QVERIFY(!(endgame && game));
        QCOMPARE(playButtonLabelFor(box, endgame, game), label);
        // A selected queue row hides the message's record.
        const MailQueueValue draft = MailDraft{};
        QVERIFY(!mailSentEndgameRow(box, &draft, &m) && !mailSentGameRow(box, &draft, &m));
    }

    void condsKind_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("label");
        QTest::newRow("ranking tab") << u"ranking"_s << kBarAllKinds << u"ranking"_s << u"ルカノ"_s;
        // Ranking is taken only on its own tab; from another tab it is no substitute, so there is
        // neither a kind nor a label.
        QTest::newRow("ranking alone, friendly tab") << u"friendly"_s << QStringList{u"ranking"_s} << QString() << QString();
        // Friendly wins although free comes first in the allowed list: the order of preference is
        // fixed and not that of the list.
        QTest::newRow("candidates' order") << QString() << QStringList{u"free"_s, u"friendly"_s} << u"friendly"_s
                                           << u"交遊メール対局"_s;
        QTest::newRow("free tab") << u"free"_s << kBarAllKinds << u"free"_s << u"自由メール対局"_s;
        // A tab that is not allowed is passed over, and the first allowed candidate takes its
        // place.
        QTest::newRow("ranking not allowed") << u"ranking"_s << QStringList{u"free"_s} << u"free"_s << u"自由メール対局"_s;
    }
    void condsKind()
    {
        QFETCH(QString, tab);
        QFETCH(QStringList, allowed);
        QFETCH(QString, kind);
        QFETCH(QString, label);
        // The table writes "no tab" as an empty text; here it becomes a real absence.
        const std::optional<QString> kindTab = tab.isEmpty() ? std::nullopt : std::optional(tab);
        QCOMPARE(condsKindOf(kindTab, allowed).value_or(QString()), kind);
        QCOMPARE(condsRoomLabel(kindTab, allowed).value_or(QString()), label);
    }

    // n × B + 3n + 85 + H + C + 4 + B: 5 buttons need 406 on the desktop, 6 buttons 453;
    // the home icon adds C + 4.
    void menusWidth_data()
    {
        // The rows fix the letters above: a sixth button adds 453 - 406 = 47 = B + 3, so B is 44;
        // the home icon adds 448 - 406 = 42, so C is 38. Five buttons then come to 220 + 15 + 85 +
        // 38 + 4 + 44 = 406, which leaves 0 for H. An exact fit counts as fitting, and half a
        // pixel less does not.
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("six");
        QTest::addColumn<bool>("home");
        QTest::addColumn<bool>("first");
        QTest::newRow("5 fit") << qreal(406) << false << false << true;
        QTest::newRow("5 short") << qreal(405.5) << false << false << false;
        QTest::newRow("6 fit") << qreal(453) << true << false << true;
        QTest::newRow("6 short") << qreal(452) << true << false << false;
        QTest::newRow("home short") << qreal(447) << false << true << false;
        QTest::newRow("home fit") << qreal(448) << false << true << true;
    }
    void menusWidth()
    {
        QFETCH(qreal, width);
        QFETCH(bool, six);
        QFETCH(bool, home);
        QFETCH(bool, first);
        QCOMPARE(mailMenusInFirstRow(width, six, false, home), first);
    }

    void fontAndPhrases()
    {
        QCOMPARE(mailFontSizeOf(u"小"_s), 10.5);
        QCOMPARE(mailFontSizeOf(u"普通"_s), 13.0);
        QCOMPARE(mailFontSizeOf(u"大"_s), 16.0);
        QCOMPARE(mailFontSizeOf(u"特大"_s), 20.0);
        // A text that names no size gets 13.0, the same as 普通.
        QCOMPARE(mailFontSizeOf(u"文字サイズ"_s), 13.0);
        QCOMPARE(mailPhrases().size(), 10);
        QCOMPARE(mailAppendText(QString(), u"今日は！"_s), u"今日は！"_s);
        // The phrase is joined on directly, with no space or line break between.
        QCOMPARE(mailAppendText(u"やあ"_s, u"今日は！"_s), u"やあ今日は！"_s);
    }
};

KORVANE_TEST(TestMailRoomBar)
#include "test_mail_room_bar.moc"
