#pragma once

#include <QLayout>
#include <QList>

// Lays its widgets out in rows from the left, starting a new row when the next one does
// not fit, with one spacing between items and between rows; items sit at the top of their
// row. Qt has no wrapping layout of its own.
class KvFlowLayout : public QLayout {
public:
    explicit KvFlowLayout(int spacing, QWidget* parent = nullptr);
    ~KvFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in `rect` (only measures when `apply` is off); answers the height used.
    int place(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> _items;
    int _gap;
};
