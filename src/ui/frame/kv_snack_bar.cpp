/*
 * Notices wait in a queue and appear one at a time in a bar near the bottom of the parent widget.
 * The timer, the close button and the action button all end a notice through dismissCurrent, which
 * then brings up the next. The bar is one widget reused for each notice, so showNext resets the
 * text, both buttons and the callback every time.
 */
#include "ui/frame/kv_snack_bar.h"

#include "ui/frame/kv_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr quint32 barColour = 0xFF323232;
constexpr quint32 actionColour = 0xFFA5C8FF;  // the seed's hue, light enough on the dark bar
constexpr int minWidth = 344;
constexpr int maxWidth = 672;
constexpr int edge = 16;

}  // namespace

KvSnackBar::KvSnackBar(QWidget* parent) : QWidget(parent)
{
    hide();
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Button, QColor::fromRgba(barColour));
    setPalette(p);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 8, 6);
    row->setSpacing(8);

    _text = new QLabel(this);
    _text->setWordWrap(true);
    _text->setTextFormat(Qt::PlainText);
    _text->setMinimumHeight(36);
    row->addWidget(_text, 1);

    _action = new QPushButton(this);
    _action->setFlat(true);
    QPalette actionPalette = _action->palette();
    actionPalette.setColor(QPalette::ButtonText, QColor::fromRgba(actionColour));
    _action->setPalette(actionPalette);
    connect(_action, &QPushButton::clicked, this, [this] {
        // Copied first, because dismissCurrent clears _run and may load the next notice's callback
        // into it. Running it after the dismissal lets the action queue a notice of its own.
        const std::function<void()> run = _run;
        dismissCurrent();
        if (run)
            run();
    });
    row->addWidget(_action);

    _close = new QToolButton(this);
    _close->setText(QStringLiteral("✕"));
    _close->setAutoRaise(true);
    connect(_close, &QToolButton::clicked, this, &KvSnackBar::dismissCurrent);
    row->addWidget(_close);
}

void KvSnackBar::enqueue(const QString& text, qint64 durationMs, KvSnackAction action)
{
    // A negative duration becomes 0, which means the notice stays until a button dismisses it.
    _queue.push_back({text, qMax<qint64>(0, durationMs), std::move(action)});
    if (!_showing)
        showNext();
}

QString KvSnackBar::currentText() const
{
    return _showing ? _text->text() : QString();
}

void KvSnackBar::dismissCurrent()
{
    if (!_showing)
        return;
    _showing = false;
    // A timer left running after a button click would cut the following notice short.
    _timer.cancel();
    _run = nullptr;
    hide();
    showNext();
}

void KvSnackBar::showNext()
{
    if (_queue.empty())
        return;
    Notice notice = std::move(_queue.front());
    _queue.pop_front();
    _showing = true;
    _text->setText(notice.text);
    _action->setText(notice.action.text);
    _action->setVisible(!notice.action.text.isEmpty());
    _run = std::move(notice.action.run);
    // Only a notice without a timeout gets the close button.
    _close->setVisible(notice.durationMs == 0);
    if (notice.durationMs > 0)
        _timer = Clock::current().singleShot(notice.durationMs, this, [this] { dismissCurrent(); });
    // Placed after the text and buttons are set, since the bar's size depends on them.
    place();
    // Shown where the navigator stacked it: above the pages, under any dialog's barrier.
    show();
}

void KvSnackBar::place()
{
    const QWidget* area = parentWidget();
    if (!area)
        return;
    const int room = qMax(0, area->width() - 2 * edge);
    // The room wins over the minimum: a parent 360 wide leaves 328, so the bar is 328, not 344. At
    // 1000 wide, a hint of 200 gives 344, starting at x 328.
    const int width = std::min({qMax(sizeHint().width(), minWidth), maxWidth, room});
    // The text wraps, so the height must be asked for the chosen width.
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    setGeometry((area->width() - width) / 2, area->height() - edge - height, width, height);
}

void KvSnackBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(barColour));
    painter.drawRoundedRect(rect(), 4, 4);
}

// Answers false, dropping the notice, when the context has no navigator.
bool kvShowSnack(QWidget* context, const QString& text, qint64 durationMs, KvSnackAction action)
{
    KvNavigator* navigator = KvNavigator::of(context);
    if (!navigator)
        return false;
    navigator->snackBar()->enqueue(text, durationMs, std::move(action));
    return true;
}
