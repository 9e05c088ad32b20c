/*
 * Compares the sentences built by AiMsg with literal expected texts, character for character.
 * texts_data() calls the builders while it fills the table, so texts() receives two finished
 * strings and compares them; Qt Test runs it once per row. A further sentence needs only a new
 * row.
 */
#include "messages/ai_msg.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestAiMsg : public QObject {
    Q_OBJECT
private slots:
    void texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("title") << AiMsg::title(u"第3局"_s) << u"コルヴァン − 第3局 − AI検討碁盤"_s;
        // A null name drops its separator too, so one dash remains instead of two.
        QTest::newRow("title without one") << AiMsg::title(QString()) << u"コルヴァン − AI検討碁盤"_s;
        QTest::newRow("moveNo") << AiMsg::moveNo(31) << u"31手目"_s;
        QTest::newRow("actual") << AiMsg::actual(u"白"_s) << u"実戦（白の手）"_s;
        QTest::newRow("fromSide") << AiMsg::fromSide(u"W"_s) << u"白から見て"_s;
        QTest::newRow("fromSide, any other colour") << AiMsg::fromSide(u"x"_s) << u"黒から見て"_s;
        QTest::newRow("replyTitle") << AiMsg::replyTitle(u"B"_s) << u"AIの応手（黒の番・黒から見て）"_s;
        QTest::newRow("graphSide") << AiMsg::graphSide(u"W"_s) << u"白から見た勝率（線）・目数（棒）"_s;
        // Both indexes count from 0 and are printed plus one: (31, 0, 2) reads as diagram 1, move
        // 3. A diagram index of -1 selects the game's own position.
        QTest::newRow("qLine, the game's position") << AiMsg::qLine(31, -1, 0) << u"31手目の局面で"_s;
        QTest::newRow("qLine, a step of a line") << AiMsg::qLine(31, 0, 2) << u"31手目の推奨図1の3手目に"_s;
        QTest::newRow("confirmBody")
            << AiMsg::confirmBody(u"さっと（AI 3分・お代なし）"_s, u"段階しぼり"_s, u"すぐ読みます。"_s)
            << u"段階しぼりを始めます。\nさっと（AI 3分・お代なし）\nすぐ読みます。\n\nAIの読みが終わったときに、ご登録のカードからお代を頂戴します（読めなかったときは頂戴しません）。\n読み終えた答えは、この棋譜と一緒に残り、何度見てもお代はいただきません。"_s;
        QTest::newRow("confirmBodyFree")
            << AiMsg::confirmBodyFree(u"さっと（AI 3分・お代なし）"_s, u"段階しぼり"_s, u"すぐ読みます。"_s)
            << u"段階しぼりを始めます。\nさっと（AI 3分・お代なし）\nすぐ読みます。\n\n読み終えた答えは、この棋譜と一緒に残り、何度見てもお代はいただきません。"_s;
        // The empty third argument still keeps its line, hence three line breaks after "m".
        QTest::newRow("confirmBodyPro")
            << AiMsg::confirmBodyPro(u"m"_s, u"AI質問"_s, QString())
            << u"AI質問を始めます（合同）。\nm\n\n\nお代はいただきません（この対局の AI の時間＝お二人合わせての持ち分から使います・読めなかったときは使いません）。\n［始める］で操作権限を取ります（ほかの方が操作中のときは、お待ちください）。\n答えは、局後検討の部屋のみなさんがご覧になれます。"_s;
    }
    void texts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};

KORVANE_TEST(TestAiMsg)
#include "test_ai_msg.moc"
