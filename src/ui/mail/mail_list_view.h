#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

// One cell of a mail list row: its text (or up to three 16-wide marks), colour, weight,
// size and alignment.
struct MailListCell {
    QString text;
    quint32 colour = 0xFF000000;
    bool bold = false;
    qreal size = 12.5;
    bool centred = true;
    QList<std::pair<QString, quint32>> marks;  // the marks cell: each mark with its colour
};

struct MailListRow {
    QList<MailListCell> cells;
    quint32 background = 0xFFFFFFFF;
};

// The list of the mail room's list panel: a column header over rows of fixed-width cells,
// the last cell filling the rest. One view over the rows its owner makes: a row is made
// only when it comes into sight, so a box of thousands of rows costs the rows in sight.
// Narrower than its least width, header and rows scroll sideways together.
class MailListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit MailListView(QWidget* parent = nullptr);

    // Header texts and widths; the last width is ignored (the cell fills the rest).
    void setColumns(const QList<std::pair<QString, int>>& columns, quint32 headerColour);
    // `count` rows, the i-th made by `rowAt(i)` when it is needed.
    using RowMaker = std::function<MailListRow(int)>;
    void setRows(int count, RowMaker rowAt);
    // Shown centred in grey when there are no rows.
    void setEmptyText(const QString& text);

    int rowCount() const { return _count; }
    // Row `index`, as it is drawn.
    MailListRow row(int index) const;
    // The row at a point of the viewport, -1 for none.
    int rowAt(const QPoint& viewportPoint) const;
    static constexpr int kRowHeight = 26;
    static constexpr int kHeaderHeight = 24;

signals:
    void tapped(int row);
    void doubleTapped(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int contentWidth() const;
    void updateBars();
    void paintCell(QPainter& p, const QRect& rect, const MailListCell& cell) const;

    QList<std::pair<QString, int>> _columns;
    quint32 _headerColour = 0xFFDDDDDD;
    int _count = 0;
    RowMaker _rowAt;
    // The rows made since the rows were last given, by index: those in sight, kept while
    // the list scrolls back and forth.
    mutable QHash<int, MailListRow> _made;
    QString _emptyText;
};
