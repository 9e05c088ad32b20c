#pragma once

#include <QLabel>

// One line of plain text drawn with the label's alignment, ending in an ellipsis when it
// does not fit; it asks for no width of its own, so long texts never widen a layout.
class KvElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit KvElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
