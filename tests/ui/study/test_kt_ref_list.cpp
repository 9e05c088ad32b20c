#include "net/study/ref_tree.h"
#include "support/test_registry.h"
#include "ui/study/kt_ref_list.h"
#include "util/json/json.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QList<Json> refListMoves(int count)
{
    QList<Json> moves;
    for (int i = 0; i < count; ++i)
        moves.append(Json::array({i % 2 ? "W" : "B", i, 0}));
    return moves;
}

// The rows as they read, with "*" after a bold one.
QStringList refListRows(const KtRefList& list)
{
    QStringList out;
    for (qsizetype i = 0; i < list.rowCount(); ++i)
        out << list.rowText(i) + (list.rowBold(i) ? u"*"_s : QString());
    return out;
}

}  // namespace

class TestKtRefList : public QObject {
    Q_OBJECT
private:
    QStringList _tapped;
    std::unique_ptr<KtRefList> _list;

    KtRefList& list() { return *_list; }

private slots:
    void init()
    {
        _tapped.clear();
        _list = std::make_unique<KtRefList>([this](const QString& id) { _tapped << id; });
        _list->view()->resize(300, 190);
        _list->view()->show();
    }
    void cleanup() { _list.reset(); }

    // Rows in the order the lines came, the shown one marked and bold; a tap shows its line.
    void rowsAndTap()
    {
        RefTree tree;
        tree.addVariation(u"R"_s, refListMoves(3), 10);       // v1
        tree.addVariation(u"v1"_s, refListMoves(12), 1);      // v2
        tree.addVariation(u"R"_s, refListMoves(1), std::nullopt);  // v3
        list().sync(tree, u"v2"_s);
        QCOMPARE(refListRows(list()), QStringList({u"　v1  01-00-00-00　3手"_s, u"▶v2  01-01-00-00　12手*"_s,
                                                  u"　v3  02-00-00-00　1手"_s}));
        QVERIFY(list().emptyNote()->isHidden());
        QTest::mouseClick(&list(), Qt::LeftButton, {}, list().rowRect(2).center());
        QCOMPARE(_tapped, QStringList{u"v3"_s});
        QTest::mouseClick(&list(), Qt::LeftButton, {}, QPoint(10, list().rowRect(2).bottom() + 40));
        QCOMPARE(_tapped.size(), 1);

        list().sync(tree, u"R"_s);
        QCOMPARE(refListRows(list()).value(1), u"　v2  01-01-00-00　12手"_s);
    }

    // The list follows the tree: a new line adds its row, a cut line shows its new count,
    // a tree moved in over the old one is listed anew.
    void followsTheTree()
    {
        RefTree tree;
        list().sync(tree, u"R"_s);
        QCOMPARE(list().rowCount(), 0);
        QVERIFY(!list().emptyNote()->isHidden());
        QCOMPARE(list().emptyNote()->text(), u"（参考図はまだありません）"_s);

        tree.addVariation(u"R"_s, refListMoves(5), 4);
        list().sync(tree, u"v1"_s);
        tree.addVariation(u"v1"_s, refListMoves(2), std::nullopt);
        list().sync(tree, u"v1"_s);
        QCOMPARE(refListRows(list()), QStringList({u"▶v1  01-00-00-00　5手*"_s, u"　v2  01-01-00-00　2手"_s}));
        QVERIFY(list().emptyNote()->isHidden());

        tree.truncateVariation(u"v1"_s, 2);
        list().sync(tree, u"v1"_s);
        QCOMPARE(refListRows(list()).value(0), u"▶v1  01-00-00-00　2手*"_s);

        RefTree loaded;
        loaded.addNodeWithId(u"a7"_s, u"R"_s, refListMoves(4), {}, 3);
        tree = std::move(loaded);
        list().sync(tree, u"v1"_s);
        QCOMPARE(refListRows(list()), QStringList{u"　a7  01-00-00-00　4手"_s});
    }

    // The list is as tall as its rows and scrolls inside its view.
    void scrollsItsRows()
    {
        RefTree tree;
        for (int i = 0; i < 200; ++i)
            tree.addVariation(u"R"_s, refListMoves(1), i);
        list().sync(tree, u"v200"_s);
        QCOMPARE(list().rowCount(), 200);
        QVERIFY(list().height() >= list().rowRect(199).bottom());
        QVERIFY(list().view()->verticalScrollBar()->maximum() > 0);
        QCOMPARE(list().rowText(199), u"▶v200  200-00-00-00　1手"_s);
    }
};

KORVANE_TEST(TestKtRefList)
#include "test_kt_ref_list.moc"
