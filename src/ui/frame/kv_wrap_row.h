#pragma once

#include <QList>
#include <QWidget>

class QBoxLayout;

// Blocks side by side while they all fit the width at the widths they ask for, else one
// under the other at the left: a row of controls that must stay whole in a narrow
// window. Side by side, a stretch added before a block keeps the blocks after it at the
// right end.
class KvWrapRow : public QWidget {
    Q_OBJECT
public:
    // `spacing` between blocks side by side, `wrappedSpacing` one under the other.
    KvWrapRow(int spacing, int wrappedSpacing, QWidget* parent = nullptr);

    void addBlock(QWidget* block);
    void addStretch();
    bool wrapped() const { return _wrapped; }

    // As narrow as its widest block.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int sideBySideWidth() const;
    void arrange(bool wrap);

    // The blocks in order; nullptr stands for a stretch.
    QList<QWidget*> _parts;
    int _spacing;
    int _wrappedSpacing;
    bool _wrapped = false;
    QBoxLayout* _box;
};
