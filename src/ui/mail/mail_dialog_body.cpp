/*
 * Supplies the scrolling body and the text labels from which the dialogs are built. kvDialogBody()
 * derives the size from the window and the wished measures, then wraps the content in a
 * DialogBody. That widget reports its content's height as its size hint and announces a new one
 * whenever the content's layout changes, so the surrounding card can follow.
 */
#include "ui/mail/mail_dialog_body.h"

#include "net/mail/mail_seek_rules.h"
#include "ui/frame/kv_theme.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// A scroll area as tall as its content (or the height asked), which the dialog's card
// may squeeze to the window: the content then scrolls.
class DialogBody : public QScrollArea {
public:
    DialogBody(int width, std::optional<int> height) : _width(width), _height(height)
    {
        // The content's width follows the viewport. With the horizontal bar off and the width
        // fixed, text has to wrap, and only the height varies.
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFixedWidth(width);
        if (height)
            setFixedHeight(*height);
    }
    QSize sizeHint() const override
    {
        if (_height)
            return {_width, *_height};
        const int content = widget() ? widget()->sizeHint().height() : 0;
        return {_width, content + 2 * frameWidth()};
    }
    // The content grew or shrank: the dialog's card follows.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The base class filters first, since QScrollArea watches its widget through this same
        // function; its verdict is passed on, so the event still reaches the content.
        const bool handled = QScrollArea::eventFilter(watched, event);
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return handled;
    }
    // The least height the layout may squeeze to: content 300 high can shrink to 80 and then
    // scrolls, content 50 high stays at 50. A height that was asked for is not squeezed.
    QSize minimumSizeHint() const override { return {_width, _height.value_or(qMin(80, sizeHint().height()))}; }

private:
    int _width;
    std::optional<int> _height;
};

}  // namespace

namespace mail_room_screen {

QWidget* kvDialogBody(QWidget* context, QWidget* content, qreal width, std::optional<qreal> height)
{
    // Without a context an empty size is passed on in place of the window's.
    const QWidget* window = context ? context->window() : nullptr;
    const DialogBodySize size = kvDialogBodySize(window ? QSizeF(window->size()) : QSizeF(), width, height);
    auto* body = new DialogBody(qRound(size.width),
                                size.height ? std::optional<int>(qRound(*size.height)) : std::nullopt);
    body->setWidget(content);
    content->installEventFilter(body);
    // The card's white shows through.
    body->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which switches the content's background filling on.
    content->setAutoFillBackground(false);
    return body;
}

QLabel* dialogText(const QString& text, qreal size, quint32 colour, bool bold)
{
    auto* label = new QLabel(text);
    // Names and messages may contain angle brackets or ampersands; as plain text they appear
    // literally instead of being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    // Pixels to points at 96 dpi: size 12 becomes 9 points.
    font.setPointSizeF(size * 0.75);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color:%1;").arg(kv_theme::css(colour)));
    return label;
}

}  // namespace mail_room_screen
