/*
 * Builds drop-downs that report values instead of indexes, and frameless scroll areas for form
 * content. itemsOf turns plain numbers into the entries dropDown takes, and scrolledTop wraps its
 * content before passing it to scrolled.
 */
#include "ui/lesson/lesson_fields.h"

#include <QComboBox>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace lesson_fields {

QComboBox* dropDown(const Items& items, std::optional<qint64> shown, std::function<void(std::optional<qint64>)> onPick)
{
    auto* box = new QComboBox;
    int at = -1;
    for (int i = 0; i < items.size(); ++i) {
        box->addItem(items[i].first);
        // The first of several equal entries wins, and an empty `shown` matches an entry without a
        // value.
        if (items[i].second == shown && at < 0)
            at = i;
    }
    // Needed even for -1, because adding the first entry to an empty box selects it.
    box->setCurrentIndex(at);
    // `activated` comes from the user's choice, not from setCurrentIndex, so building the box
    // never calls onPick. The lambda keeps its own copy of the items.
    QObject::connect(box, &QComboBox::activated, box, [items, onPick = std::move(onPick)](int index) {
        if (index >= 0 && index < items.size())
            onPick(items[index].second);
    });
    return box;
}

Items itemsOf(const QList<qint64>& values, const std::function<QString(qint64)>& textOf)
{
    Items items;
    for (qint64 v : values)
        items.append({textOf(v), v});
    return items;
}

QString minutesText(qint64 n)
{
    return QString::number(n) + QStringLiteral("分");
}

QScrollArea* scrolled(QWidget* content, bool barShown)
{
    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(barShown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    // Must follow setWidget, which turns the content's background filling on.
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

QScrollArea* scrolledTop(QWidget* content)
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content);
    column->addStretch(1);
    return scrolled(holder);
}

}  // namespace lesson_fields
