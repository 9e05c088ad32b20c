/*
 * Places child widgets from left to right and starts a new row when the next one would cross the
 * given width. One routine both measures and places, so the height reported to a parent layout
 * matches the rows set at that width.
 */
#include "ui/study/kt_wrap_row.h"

#include <QEvent>

#include <algorithm>

namespace {

constexpr int kWrapGap = 4;

}  // namespace

KtWrapRow::KtWrapRow(QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int KtWrapRow::_place(int width, bool apply) const
{
    int x = 0;
    int y = 0;
    int line = 0;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isHidden())
            continue;
        const QSize hint = child->sizeHint();
        // A child wider than the row is still placed, as a break needs x above 0. At width 100, a
        // child of 60 leaves x at 64, so one of 50 wraps.
        if (x > 0 && x + hint.width() > width) {
            x = 0;
            y += line + kWrapGap;
            line = 0;
        }
        if (apply)
            child->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + kWrapGap;
        line = std::max(line, hint.height());
    }
    return y + line;
}

int KtWrapRow::heightForWidth(int width) const
{
    return _place(width, false);
}

QSize KtWrapRow::sizeHint() const
{
    return {300, heightForWidth(300)};
}

QSize KtWrapRow::minimumSizeHint() const
{
    return {0, 0};
}

void KtWrapRow::resizeEvent(QResizeEvent*)
{
    _place(width(), true);
}

bool KtWrapRow::event(QEvent* event)
{
    // A child shown, hidden or relabelled changes the rows.
    if (event->type() == QEvent::LayoutRequest) {
        _place(width(), true);
        // Changed hints may need another height, so the parent layout is asked to measure again.
        updateGeometry();
    }
    return QWidget::event(event);
}
