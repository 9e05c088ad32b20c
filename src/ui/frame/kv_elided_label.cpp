/*
 * The label keeps its full text and shortens only what it paints, measured against the contents
 * width at each paint, so resizing needs no stored short form.
 */
#include "ui/frame/kv_elided_label.h"

#include <QPainter>

KvElidedLabel::KvElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
}

QSize KvElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void KvElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    painter.drawText(area, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}
