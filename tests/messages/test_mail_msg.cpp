/*
 * Pins the exact Japanese text that the MailMsg functions return. sentences_data() calls the
 * functions while it builds the table, so a row holds a finished string beside the expected one,
 * and sentences() only compares the two. QtTest pairs the two slots through the _data suffix and
 * runs sentences() once per row. The slots share nothing but that table, so a reworded sentence
 * needs its row reworded too, down to full-width brackets and spaces.
 */
#include "messages/mail_msg.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestMailMsg : public QObject {
    Q_OBJECT
private slots:
    void sentences_data()
    {
        // The values streamed into a row must follow the order and types of these columns. Both
        // are QString, so swapped values would still compare, only with actual and expected
        // reversed in the failure report.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("queueMailLabel") << MailMsg::queueMailLabel(u"花子"_s, u"お願い"_s)
                            << u"メール：花子　お願い"_s;
        // An empty title becomes (無題), in half-width brackets, after the same full-width space
        // that separates name and title.
        QTest::newRow("queueMailLabel empty title") << MailMsg::queueMailLabel(u"花子"_s, QString())
                            << u"メール：花子　(無題)"_s;
        // Only a title with no characters counts as empty. This one, a half-width and a full-width
        // space, is neither trimmed nor replaced, so the label ends in the separator followed by
        // those two spaces.
        QTest::newRow("queueMailLabel blank title") << MailMsg::queueMailLabel(u"花子"_s, u" 　"_s)
                            << u"メール：花子　 　"_s;
        // The game number is printed without digit grouping: 1234567 stays 1234567, whatever its
        // length.
        QTest::newRow("queueMoveLabel") << MailMsg::queueMoveLabel(1234567, u"次郎"_s)
                            << u"着手：対局#1234567（次郎）"_s;
        // Without a name the brackets go as well, leaving just the number.
        QTest::newRow("queueMoveLabel no opponent") << MailMsg::queueMoveLabel(12, QString())
                            << u"着手：対局#12"_s;
        QTest::newRow("queuePassLabel") << MailMsg::queuePassLabel(12, u"次郎"_s)
                            << u"パス：対局#12（次郎）"_s;
        QTest::newRow("queuePassLabel no opponent") << MailMsg::queuePassLabel(12, QString())
                            << u"パス：対局#12"_s;
        QTest::newRow("queueEndgameLabel") << MailMsg::queueEndgameLabel(12, u"次郎"_s)
                            << u"終局案：対局#12（次郎さんへ）"_s;
        QTest::newRow("queueEndgameLabel no opponent") << MailMsg::queueEndgameLabel(12, QString())
                            << u"終局案：対局#12（さんへ）"_s;
        QTest::newRow("draftViewAntNote") << MailMsg::draftViewAntNote(3)
                            << u"想定図：3本（［戻る］で追加・消去できます）"_s;
        // Zero changes two parts of the sentence: 3本 becomes なし, and the hint speaks of creating
        // diagrams instead of adding or deleting them.
        QTest::newRow("draftViewAntNote none") << MailMsg::draftViewAntNote(0)
                            << u"想定図：なし（［戻る］で作成できます）"_s;
        // A negative count takes the zero wording, so -2 never reaches the text as a number.
        QTest::newRow("draftViewAntNote negative") << MailMsg::draftViewAntNote(-2)
                            << u"想定図：なし（［戻る］で作成できます）"_s;
        QTest::newRow("composeGameNote") << MailMsg::composeGameNote(12)
                            << u"（対局#12）"_s;
        QTest::newRow("backSavedNote") << MailMsg::backSavedNote(8)
                            << u"想定図8本を「未送信」の行に戻しました（［送信］ボタンで送られます）"_s;
        // With no diagrams the phrase is なしで rather than 0本を; the rest of the sentence stays the
        // same, and -1 below reads alike.
        QTest::newRow("backSavedNote none") << MailMsg::backSavedNote(0)
                            << u"想定図なしで「未送信」の行に戻しました（［送信］ボタンで送られます）"_s;
        QTest::newRow("backSavedNote negative") << MailMsg::backSavedNote(-1)
                            << u"想定図なしで「未送信」の行に戻しました（［送信］ボタンで送られます）"_s;
        QTest::newRow("queueRestored") << MailMsg::queueRestored(4)
                            << u"送信待ち4件を戻しました（送信箱の「未送信」の行でご確認ください）"_s;
        // This sentence has a half-width space on both sides of the number, unlike queueRestored
        // above.
        QTest::newRow("queueDroppedFinished") << MailMsg::queueDroppedFinished(2)
                            << u"終了した対局の送信待ち 2 件を取り下げました（対局は完了箱でご覧になれます）"_s;
        QTest::newRow("sendCount") << MailMsg::sendCount(1, 10)
                            << u"メッセージ送信中 1/10"_s;
        QTest::newRow("leaveWithQueue") << MailMsg::leaveWithQueue(3)
                            << u"送信待ちが3件あります。送信せずに退室しますか？（送信待ちは保存され、次に入室したときに残っています）"_s;
        // The first number is the whole queue and the second the games among it that are started
        // but not sent. Both are plain integers, so the differing values 3 and 1 are what would
        // reveal swapped arguments.
        QTest::newRow("leaveWithRunning") << MailMsg::leaveWithRunning(3, 1)
                            << u"送信待ちが3件あります。うち1局は、［対局開始］のあと、まだ［送信］していません（その対局の時計は動いたままです）。送信せずに退室しても時計は止まらず、回線切れの時間が数えられて、負けになることがあります。［送信］してから退室してください（送信待ちは保存され、次に入室したときに残っています）。"_s;
        QTest::newRow("condsPanel") << MailMsg::condsPanel(u"自由"_s)
                            << u"【自由】"_s;
        // さん belongs to the sentence, so the name is passed without it.
        QTest::newRow("designateApplied") << MailMsg::designateApplied(u"次郎"_s)
                            << u"次郎さんへ指定対局を申込みました（相手の確認待ち）"_s;
        QTest::newRow("designateMatched") << MailMsg::designateMatched(u"次郎"_s)
                            << u"次郎さんとの指定対局が成立しました（組合せ成立メールをご確認ください）"_s;
        QTest::newRow("designateChanged") << MailMsg::designateChanged(u"次郎"_s)
                            << u"内容変更を次郎さんへ送りました（相手の確認待ち）"_s;
        QTest::newRow("seekWaitingCount") << MailMsg::seekWaitingCount(5)
                            << u"対局申込を受け付けました（申込数5局）。条件の合う相手が申込むと自動で成立します。"_s;
        // The first argument is the games just matched, the second the applications still left: 2
        // and 3 give 2局が成立 and 残りの申込数は3局.
        QTest::newRow("seekMatchedCount") << MailMsg::seekMatchedCount(2, 3)
                            << u"2局が成立しました（対局開始のメールが届きます）。残りの申込数は3局です。"_s;
        // The second argument appears twice: as the current number of games, and as the number the
        // new choice has to exceed.
        QTest::newRow("seekBelowOngoing") << MailMsg::seekBelowOngoing(2, 3)
                            << u"対局申込数（2局）が現在の対局数（3局）以下のため、新しい対局は成立しません。3局より多い数を選んで申込んでください。"_s;
        QTest::newRow("applyCurrentGames") << MailMsg::applyCurrentGames(7)
                            << u"現在の対局数：7局（これより多い数を選ぶと新しい対局を受け付けます）"_s;
        QTest::newRow("anticipationDup") << MailMsg::anticipationDup(2)
                            << u"同じ手順の想定図がすでに存在します No = 2"_s;
        QTest::newRow("anticipationDupLastMove") << MailMsg::anticipationDupLastMove(8)
                            << u"最後の想定着手のみ異なる想定図が存在します No = 8"_s;
        QTest::newRow("antAttachedNote") << MailMsg::antAttachedNote(2)
                            << u"想定図2本を着手に添付します（[終了]で送信箱の「未送信」の行へ戻り、[送信]で送られます）"_s;
        QTest::newRow("antAttachedPassNote") << MailMsg::antAttachedPassNote(1)
                            << u"想定図1本をパスに添付します（[終了]で送信箱の「未送信」の行へ戻ります）"_s;
        // The time arrives as finished text and is inserted as it stands; the same holds for
        // egRemainNote below.
        QTest::newRow("lineDropNote") << MailMsg::lineDropNote(u"12:05"_s)
                            << u"回線切れ 残り 12:05（使い切ると回線切れ負け）"_s;
        QTest::newRow("egRemainNote") << MailMsg::egRemainNote(u"01:30"_s)
                            << u"残り時間 01:30（時間超過で次の工程へ進みます）"_s;
        QTest::newRow("gameTimeLimited") << MailMsg::gameTimeLimited(30)
                            << u"制限（秒読み30秒）"_s;
        QTest::newRow("loginPickRoomNote") << MailMsg::loginPickRoomNote(u"ルカノランキング戦"_s)
                            << u"「ルカノランキング戦」へは、この画面で対局室を選んで入室してください"_s;
    }
    // A failed QCOMPARE returns from the slot, which ends the current row only; the rows after it
    // still run.
    void sentences()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};

KORVANE_TEST(TestMailMsg)
#include "test_mail_msg.moc"
