#pragma once

#include <QList>
#include <QWidget>

class QBoxLayout;

// Blocks side by side while they all fit the width at the widths they ask for, else one
// under the other: a row of controls that must stay whole in a narrow window. A block
// given a stretch fills the width left to it (side by side) or the whole width (one under
// the other); the others keep their widths, at the left. Side by side, a stretch added
// before a block keeps the blocks after it at the right end.
class KvWrapRow : public QWidget {
    Q_OBJECT
public:
    // `spacing` between blocks side by side, `wrappedSpacing` one under the other.
    KvWrapRow(int spacing, int wrappedSpacing, QWidget* parent = nullptr);

    void addBlock(QWidget* block, int stretch = 0);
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

    // The blocks in order with their stretches; nullptr stands for a stretch between them.
    QList<QPair<QWidget*, int>> _parts;
    int _spacing;
    int _wrappedSpacing;
    bool _wrapped = false;
    QBoxLayout* _box;
};
