/*
 * Checks the RefsMsg346 sentences on sending and loading reference diagrams, each with its count
 * filled in.
 */
#include "messages/refs_msg_346.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestRefsMsg346 : public QObject {
    Q_OBJECT
private slots:
    void texts()
    {
        QCOMPARE(RefsMsg346::sent(3), u"参考図 3図を相手の方へ送りました"_s);
        QCOMPARE(RefsMsg346::loaded(12), u"お送りいただいた参考図・お送りした参考図 12図を読み込みました（〔　〕の名は送った方）"_s);
        // Only the beginning and end of this text are pinned; the wording between them may change
        // freely.
        QVERIFY(RefsMsg346::confirmBody(2).startsWith(u"まだ送っていない、ご自分の参考図 2図を、相手の方へ送ります"_s));
        QVERIFY(RefsMsg346::confirmBody(2).endsWith(u"（お二人とも、いつでも完了箱の［検討］で見られます）。"_s));
    }
};

KORVANE_TEST(TestRefsMsg346)
#include "test_refs_msg_346.moc"
