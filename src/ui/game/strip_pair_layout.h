#pragma once

#include <QLayout>
#include <QList>

class QWidget;

// Two blocks on one line, the first at the left and the second at the right end; where
// the width is too small for both, the second goes to a line of its own, still at the
// right. A block keeps its own items on one line, so none is squeezed: the progress
// strip's timer, mail and move number, and its board switching and settings.
class StripPairLayout : public QLayout {
public:
    StripPairLayout(QWidget* lead, QWidget* trailing, QWidget* parent = nullptr, int gap = 4);
    ~StripPairLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the blocks in `rect` (or only measures) and answers the height used.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> _items;
    int _gap;
};

// The progress strip's row: a grey strip holding the two blocks, each a row of its
// widgets, as StripPairLayout places them.
QWidget* stripPairRow(const QList<QWidget*>& lead, const QList<QWidget*>& trailing);
