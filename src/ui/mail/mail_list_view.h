#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QString>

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
// the last cell filling the rest. Painted, so a box of thousands of rows costs only the
// rows in sight. Narrower than its least width, header and rows scroll sideways together.
class MailListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit MailListView(QWidget* parent = nullptr);

    // Header texts and widths; the last width is ignored (the cell fills the rest).
    void setColumns(const QList<std::pair<QString, int>>& columns, quint32 headerColour);
    void setRows(QList<MailListRow> rows);
    // Shown centred in grey when there are no rows.
    void setEmptyText(const QString& text);

    const QList<MailListRow>& rows() const { return _rows; }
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
    QList<MailListRow> _rows;
    QString _emptyText;
};
