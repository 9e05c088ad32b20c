#pragma once

#include <QLayout>
#include <QList>

// Items in rows from the left, a new row whenever the next item would not fit: room
// buttons and chips that flow with the width they get. Its height follows its width.
class KvFlowLayout : public QLayout {
public:
    explicit KvFlowLayout(QWidget* parent = nullptr, int spacing = 8);
    ~KvFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in `rect` (or only measures, when `place` is false) and answers
    // the height used.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> _items;
    int _gap;
};
