#include "ui/lesson/lesson_fields.h"

#include <QComboBox>
#include <QResizeEvent>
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
        if (items[i].second == shown && at < 0)
            at = i;
    }
    box->setCurrentIndex(at);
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
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

QScrollArea* scrolledTop(QWidget* content, int minimumHeight)
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content);
    column->addStretch(1);
    QScrollArea* scroll = scrolled(holder);
    scroll->setMinimumHeight(minimumHeight);
    return scroll;
}

namespace {

// Asks for the height its content needs at its width, and may be given less.
class FitScroll : public QScrollArea {
public:
    QSize sizeHint() const override
    {
        const QWidget* content = widget();
        const int width = viewport()->width() > 0 ? viewport()->width() : content->sizeHint().width();
        const int height = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
        return {content->sizeHint().width(), height + 2 * frameWidth()};
    }
    QSize minimumSizeHint() const override { return {0, minimumHeight()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        const int before = viewport()->width();
        QScrollArea::resizeEvent(event);
        // The content's height follows the width: a new width asks the layout again.
        if (viewport()->width() != before)
            updateGeometry();
    }
};

}  // namespace

QScrollArea* scrolledToFit(QWidget* content, int minimumHeight)
{
    auto* scroll = new FitScroll;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    scroll->setMinimumHeight(minimumHeight);
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

}  // namespace lesson_fields
