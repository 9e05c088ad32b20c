#include "support/test_registry.h"
#include "ui/study/kt_line_list.h"

#include <QScrollArea>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The row heights of `list` laid out `width` wide.
QList<int> listRowHeights(KtLineList& list, int width)
{
    list.heightForWidth(width);
    QList<int> heights;
    for (int i = 0; i < list.lines().size(); ++i)
        heights << list.rowRect(i).height();
    return heights;
}

// A list in its scroll view, which owns it.
struct ListInView {
    KtLineList* list = new KtLineList({Qt::black, false, 12}, {});
    std::unique_ptr<QScrollArea> view{list->view()};
};

// The row heights of a list that never saw other lines or widths.
QList<int> freshRowHeights(const QStringList& lines, int width)
{
    ListInView fresh;
    fresh.list->setLines(lines, {});
    return listRowHeights(*fresh.list, width);
}

}  // namespace

class TestKtLineList : public QObject {
    Q_OBJECT
private slots:
    // Heights are kept from one set of lines to the next, so they must follow the width.
    void heightsFollowLinesAndWidth()
    {
        const QString longLine = u"黒の打ち込みは厚みに近すぎて、白の攻めが先に決まりました"_s.repeated(4);
        const QStringList lines{u"短い一言"_s, longLine};
        ListInView held;
        KtLineList& list = *held.list;
        list.setLines(lines, {});
        const QList<int> wide = listRowHeights(list, 600);
        QCOMPARE(wide, freshRowHeights(lines, 600));
        // Narrower, the long line wraps onto more rows.
        const QList<int> narrow = listRowHeights(list, 160);
        QCOMPARE(narrow, freshRowHeights(lines, 160));
        QVERIFY(narrow[1] > wide[1]);
        // The same lines and one more, as a room's feed comes again.
        const QStringList more = lines + QStringList{u"新しい行"_s};
        list.setLines(more, {});
        QCOMPARE(listRowHeights(list, 160), freshRowHeights(more, 160));
        QCOMPARE(listRowHeights(list, 600), freshRowHeights(more, 600));
    }
};

KORVANE_TEST(TestKtLineList)
#include "test_kt_line_list.moc"
