/*
 * Draws and measures the login page's own widgets, from plain cards and buttons to radio choices
 * with wrapped text and the lines of a guide box. Wrapped text takes one path: heightForWidth()
 * looks in a LoginHeights, on a miss lays out a LoginWrappedText and keeps the height. Measuring
 * and painting share that one layout, so a paint lays it out at the real width before drawing,
 * which costs nothing when that width was the last one. LoginBreakRow derives its direction and
 * its widgets' least heights from its own width, in arrangeFor(). A click on a linked line travels
 * as a signal from GuideLineView through GuideBox to the box's owner.
 */
#include "ui/login/login_parts.h"

#include "ui/frame/kv_theme.h"
#include "ui/login/login_kit.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <tuple>

namespace {

constexpr int kRoomButtonWidth = 210;
// A room button's width is split into left pad 4, mark, gap 4, text and right pad 8. The
// constructor adds these up and textWidth() takes them off again, so both must count the same
// parts.
constexpr int kRoomButtonPadLeft = 4;
constexpr int kRoomButtonPadTop = 4;
constexpr int kRoomButtonPadRight = 8;
constexpr int kRoomButtonGap = 4;
constexpr int kRoomButtonWideMax = 380;
constexpr int kGuideBlankLineHeight = 18;
constexpr int kGuideBoxMarginX = 8;
constexpr int kGuideBoxMarginY = 6;
constexpr int kGuideBoxSpacing = 2;
constexpr int kGuideBulletGap = 13;

// A text's lines when wrapped at `width`, each `lineHeight` high (0: the font's own).
int partsWrappedLines(QTextLayout& layout, int width, int lineHeight)
{
    // QTextLayout hands out lines only between beginLayout() and endLayout(), and a line's height
    // is known once its width is set.
    layout.beginLayout();
    int y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Rounded up, so that lines do not overlap: a font line of 17.2 pixels takes 18. With a
        // given height of 22 and a line of 18, the glyphs start 2 pixels down.
        const int height = lineHeight > 0 ? lineHeight : qCeil(line.height());
        // The glyphs sit in the middle of a taller line.
        line.setPosition(QPointF(0, y + (height - line.height()) / 2));
        y += height;
    }
    layout.endLayout();
    return y;
}

// Measuring and painting both take the line height from here. With two different values the paint
// would lay the text out again, to a height other than the one the layout reserved.
int partsGuideLineHeight(const QFont& font)
{
    return kv_theme::lineHeight(font, 1.4);
}

}  // namespace

LoginWrappedText::LoginWrappedText(const QString& text, const QFont& font, Qt::Alignment align) : _layout(text, font)
{
    QTextOption option;
    // Breaks between words where it can, and inside a word that is wider than the line, so that a
    // long word does not stick out.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(align);
    _layout.setTextOption(option);
    // Keeps the glyphs past endLayout(): the paint draws the lines laid out without
    // shaping the text again.
    _layout.setCacheEnabled(true);
}

// The remembered width and line height start at -1, and the callers pass a width of at least 1, so
// the first call does lay the text out.
int LoginWrappedText::layOut(int width, int lineHeight)
{
    // Only another width or line height lays the text out again.
    if (width != _width || lineHeight != _lineHeight) {
        _height = partsWrappedLines(_layout, width, lineHeight);
        _width = width;
        _lineHeight = lineHeight;
    }
    return _height;
}

// Natural widths leave out the empty room at a line's end: a text laid out at 300 whose longest
// line takes 181.3 gives 182. Before the first layOut() there are no lines and the answer is 0.
int LoginWrappedText::widest() const
{
    qreal widest = 0;
    for (int i = 0; i < _layout.lineCount(); ++i)
        widest = std::max(widest, _layout.lineAt(i).naturalTextWidth());
    return qCeil(widest);
}

void LoginWrappedText::draw(QPainter& painter, QPoint at) const
{
    _layout.draw(&painter, at);
}

std::optional<int> LoginHeights::find(int width) const
{
    for (const auto& [known, height] : _entries)
        if (known == width)
            return height;
    return std::nullopt;
}

// Overwrites the four entries in turn: after widths 100, 200, 300 and 400, a fifth one replaces
// 100. The width is not looked up first, so call this after find() has failed; a duplicate would
// push out a height still in use.
void LoginHeights::keep(int width, int height)
{
    _entries[_next] = {width, height};
    _next = (_next + 1) % _entries.size();
}

LoginCard::LoginCard(QColor fill, std::optional<QColor> border, QWidget* parent)
    : QWidget(parent), _fill(fill), _border(border)
{
}

void LoginCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    login_kit::drawCard(painter, rect(), 8, _fill, _border);
}

// `ink` colours the text, the outline and the shade under the pointer; `fill` shows in the filled
// look, so an outlined button can leave it out.
LoginButton::LoginButton(const QString& text, Look look, QColor ink, QColor fill, QWidget* parent)
    : QPushButton(text, parent), _look(look), _ink(ink), _fill(fill)
{
    setCursor(Qt::PointingHandCursor);
}

QSize LoginButton::sizeHint() const
{
    // Compared at each question, so a later setText() or setFont() needs no hook to drop the old
    // size.
    if (!_hint || _hintText != text() || _hintFont != font()) {
        _hintText = text();
        _hintFont = font();
        // From here on `text` is the measured size and hides the method of that name, hence the
        // string is read from _hintText. A text of 60 by 15 asks for 84 by 25.
        const QSize text = fontMetrics().size(Qt::TextShowMnemonic, _hintText);
        _hint = QSize(text.width() + 24, text.height() + 10);
    }
    return *_hint;
}

void LoginButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the 1-pixel outline on pixel centres: it stays sharp and is not
    // cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor ink = _ink;
    QColor fill = _fill;
    if (!isEnabled()) {
        // Disabled, both colours turn partly transparent, so the card behind shows through them.
        ink.setAlphaF(0.45f);
        fill.setAlphaF(0.35f);
    }
    if (_look == Look::filled) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
    } else {
        painter.setPen(QPen(ink, 1));
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawRoundedRect(box, 4, 4);
    // A second pass over the same shape, in the ink colour: 20% when pressed, 10% under the
    // pointer or with focus. White ink thus lightens a filled button.
    if (isEnabled() && (isDown() || underMouse() || hasFocus())) {
        QColor shade = ink;
        shade.setAlphaF(isDown() ? 0.20f : 0.10f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawRoundedRect(box, 4, 4);
    }
    painter.setPen(ink);
    painter.setFont(font());
    // The same mnemonic flag as in sizeHint(), so that an ampersand in the text counts alike when
    // measured and when drawn.
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

LoginDot::LoginDot(QWidget* parent) : QWidget(parent)
{
    setFixedSize(12, 12);
}

void LoginDot::setColour(QColor colour)
{
    _colour = colour;
    update();
}

void LoginDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_colour);
    painter.drawEllipse(QRectF(rect()));
}

LoginBreakRow::LoginBreakRow(int threshold, QWidget* parent) : QWidget(parent), _threshold(threshold)
{
    // Starts stacked; arrangeFor() turns it into a row once the width reaches the threshold.
    _box = new QBoxLayout(QBoxLayout::TopToBottom, this);
    _box->setContentsMargins(0, 0, 0, 0);
    _box->setSpacing(12);
    // The row's width must not hold the widget wide: the least width is the stacked one.
    _box->setSizeConstraint(QLayout::SetNoConstraint);
}

// The widest widget counts, not the sum: widgets of 300, 200 and 200 give 300. With the sum, a
// parent could not make the row narrow enough to reach the stacked state. The height is the box's
// own, for the direction it has now.
QSize LoginBreakRow::minimumSizeHint() const
{
    int width = 0;
    for (const auto& [widget, minHeight] : _stackedMinHeights)
        width = std::max(width, widget->minimumSizeHint().width());
    return {width, _box->minimumSize().height()};
}

// The list keeps plain pointers that arrangeFor() follows at each call, so a widget added here
// must live as long as the row.
void LoginBreakRow::addWidget(QWidget* widget, int stretch, int stackedMinHeight)
{
    _box->addWidget(widget, stretch);
    _stackedMinHeights.append({widget, stackedMinHeight});
    arrangeFor(width());
}

bool LoginBreakRow::isRow() const
{
    return _box->direction() == QBoxLayout::LeftToRight;
}

void LoginBreakRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangeFor(event->size().width());
}

bool LoginBreakRow::event(QEvent* event)
{
    // A widget's content asks for other room: its least height follows.
    if (event->type() == QEvent::LayoutRequest)
        arrangeFor(width());
    return QWidget::event(event);
}

// Called on each resize and layout request. It settles, because setting a least height or a
// direction that is already in place asks for no new layout.
void LoginBreakRow::arrangeFor(int width)
{
    const bool row = width >= _threshold;
    // Stacked, a widget is at least its given height and never less than its content
    // needs (a fixed least height would override what the content asks for).
    for (const auto& [widget, minHeight] : _stackedMinHeights) {
        const int content = widget->layout() ? widget->layout()->minimumSize().height() : 0;
        // Stacked with a given height of 120, content of 150 gives 150 and content of 80 gives
        // 120. In a row, or with 0 given, the value 0 leaves the least height to the widget
        // itself. A widget without a layout counts as content of 0.
        widget->setMinimumHeight(row || minHeight == 0 ? 0 : std::max(minHeight, content));
    }
    const QBoxLayout::Direction direction = row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (_box->direction() != direction)
        _box->setDirection(direction);
}

// Settles the title's line break, the wanted width and the title's size once. The size is measured
// last, from the title as it will be drawn; afterwards the second line's height alone depends on
// the width.
LoginRoomButton::LoginRoomButton(const QString& room, const QString& title, const QString& secondLine,
                                 QWidget* parent)
    : QAbstractButton(parent), _room(room), _shownTitle(title), _second(secondLine),
      _titleFont(login_kit::pointFont(font(), login_kit::largePoints)),
      _secondFont(login_kit::pointFont(font(), login_kit::smallPoints))
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    // The button's own text keeps the title in one piece; the paint draws _shownTitle instead.
    setText(title);
    const QFontMetrics titleMetrics(_titleFont);
    if (_second.isEmpty()) {
        _width = kRoomButtonWidth;
        setFixedWidth(kRoomButtonWidth);
        // The longest names do not fit at 13 point: their note in brackets goes to a
        // second line rather than being cut.
        const qsizetype bracket = title.indexOf(u'（');
        // A position above 0 leaves out a title without a bracket (-1) and one that starts with it
        // (0), whose first line would be empty. The bracket itself opens the second line.
        if (titleMetrics.horizontalAdvance(title) > textWidth(kRoomButtonWidth) && bracket > 0)
            _shownTitle = title.left(bracket) + u'\n' + title.mid(bracket);
    } else {
        _secondText = std::make_unique<LoginWrappedText>(_second, _secondFont);
        const int natural = std::max(titleMetrics.horizontalAdvance(title),
                                     QFontMetrics(_secondFont).horizontalAdvance(_second));
        // With a mark of 16 and a text of 200 the width is 4 + 16 + 4 + 200 + 8 = 232. A text of
        // 400 would give 432, which is cut to 380, and the second line wraps.
        _width = std::min(kRoomButtonPadLeft + markSide() + kRoomButtonGap + natural + kRoomButtonPadRight,
                          kRoomButtonWideMax);
        setMaximumWidth(kRoomButtonWideMax);
    }
    _titleSize = titleMetrics.boundingRect(QRect(0, 0, kRoomButtonWideMax, 1000), 0, _shownTitle).size();
    // A button with a second line is as wide as its text up to its maximum, and narrower
    // in a narrow window, where the second line wraps once more.
    setSizePolicy(_secondText ? QSizePolicy::Maximum : QSizePolicy::Fixed, QSizePolicy::Preferred);
}

// A wide button may shrink to 210, and its height is then the one for 210; one that needs just 180
// stays at 180.
QSize LoginRoomButton::minimumSizeHint() const
{
    const int width = std::min(_width, kRoomButtonWidth);
    return {width, heightForWidth(width)};
}

int LoginRoomButton::markSide() const
{
    return style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, this);
}

// With a mark of 16, a button 210 wide leaves 178 for the text. The floor of 1 keeps the layout's
// width positive in a tiny button.
int LoginRoomButton::textWidth(int width) const
{
    return std::max(1, width - kRoomButtonPadLeft - markSide() - kRoomButtonGap - kRoomButtonPadRight);
}

QSize LoginRoomButton::sizeHint() const
{
    return {_width, heightForWidth(_width)};
}

int LoginRoomButton::heightForWidth(int width) const
{
    if (const std::optional<int> known = _measured.find(width))
        return *known;
    const int second = _secondText ? _secondText->layOut(textWidth(width), 0) : 0;
    const int height = kRoomButtonPadTop + _titleSize.height() + second + kRoomButtonPadTop;
    _measured.keep(width, height);
    return height;
}

void LoginRoomButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (hasFocus() || underMouse() || isDown()) {
        painter.setRenderHint(QPainter::Antialiasing);
        QColor shade = palette().color(QPalette::Highlight);
        shade.setAlphaF(isDown() ? 0.18f : 0.08f);
        // The outline comes with focus alone, which tells it from the pointer's shade.
        painter.setPen(hasFocus() ? QPen(palette().color(QPalette::Highlight), 1) : QPen(Qt::NoPen));
        painter.setBrush(shade);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        // Switched back, so that the style draws the mark under the same setting with or without
        // the shade.
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    // The mark, level with the middle of the title's first line.
    const QFontMetrics titleMetrics(_titleFont);
    const int side = markSide();
    QStyleOptionButton mark;
    mark.initFrom(this);
    // initFrom() knows the widget's general state but not whether a button is checked, so that is
    // added here.
    mark.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
    mark.rect = QRect(kRoomButtonPadLeft, kRoomButtonPadTop + (titleMetrics.height() - side) / 2, side, side);
    style()->drawPrimitive(QStyle::PE_IndicatorRadioButton, &mark, &painter, this);

    const int left = kRoomButtonPadLeft + side + kRoomButtonGap;
    // The active colours even when another window is in front, so the text does not change with
    // the window's focus.
    const QColor ink = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    painter.setPen(ink);
    painter.setFont(_titleFont);
    const QRect titleBox(QPoint(left, kRoomButtonPadTop), _titleSize);
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignTop, _shownTitle);
    if (_secondText) {
        _secondText->layOut(textWidth(width()), 0);
        // QRect::bottom() is the last row inside the title's box, so one more is the first row
        // under it.
        _secondText->draw(painter, QPoint(left, titleBox.bottom() + 1));
    }
}

// A line counts as linked when its address is present and kvLinkOk() accepts it. Otherwise it
// shows as plain text and a click sends nothing.
GuideLineView::GuideLineView(const KvBoxLine& line, QWidget* parent)
    : QWidget(parent), _line(line), _linked(!line.url.isEmpty() && apptext_330::kvLinkOk(line.url))
{
    setFont(login_kit::pointFont(font(), login_kit::largePoints));
    if (_line.text.isEmpty()) {
        setFixedHeight(kGuideBlankLineHeight);
        return;
    }
    std::tie(_bullet, _rest) = apptext_330::kvBulletOf(_line.text);
    if (_linked)
        setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QColor GuideLineView::ink() const
{
    return _linked ? QColor::fromRgba(linkColour) : palette().color(QPalette::WindowText);
}

// A bullet 14 pixels wide in a view of 300 leaves 300 - 14 - 13 = 273. paintEvent() must shift the
// text by the same bullet and gap.
int GuideLineView::restWidth(int width) const
{
    if (_bullet.isEmpty())
        return std::max(1, width);
    return std::max(1, width - fontMetrics().horizontalAdvance(_bullet) - kGuideBulletGap);
}

QSize GuideLineView::sizeHint() const
{
    // The floor of 120 keeps a view that has hardly any width yet from asking for a tower of very
    // short lines.
    const int width = std::max(this->width(), 120);
    return {width, heightForWidth(width)};
}

// Alignment is settled here for good: a centred line with a bullet stays left-aligned, because
// paintEvent() moves it as one block.
LoginWrappedText& GuideLineView::restText() const
{
    if (!_restText) {
        // Underlined as drawn (the underline takes no room); a centred plain line has
        // each of its lines in the middle.
        QFont font = this->font();
        font.setUnderline(_linked);
        _restText = std::make_unique<LoginWrappedText>(
            _rest, font, _line.center && _bullet.isEmpty() ? Qt::AlignHCenter : Qt::AlignLeft);
    }
    return *_restText;
}

int GuideLineView::heightForWidth(int width) const
{
    if (_line.text.isEmpty())
        return kGuideBlankLineHeight;
    if (const std::optional<int> known = _measured.find(width))
        return *known;
    const int height = restText().layOut(restWidth(width), partsGuideLineHeight(font()));
    _measured.keep(width, height);
    return height;
}

void GuideLineView::changeEvent(QEvent* event)
{
    // The laid-out text and the kept heights both belong to the old font, so they must go
    // together.
    if (event->type() == QEvent::FontChange) {
        _restText.reset();
        _measured = {};
    }
    QWidget::changeEvent(event);
}

void GuideLineView::paintEvent(QPaintEvent*)
{
    if (_line.text.isEmpty())
        return;
    QPainter painter(this);
    QFont font = this->font();
    font.setUnderline(_linked);
    // The laid-out text has no colour of its own and takes this pen.
    painter.setPen(ink());
    const int lineHeight = partsGuideLineHeight(font);
    const int bulletWidth = _bullet.isEmpty() ? 0 : fontMetrics().horizontalAdvance(_bullet) + kGuideBulletGap;
    LoginWrappedText& rest = restText();
    rest.layOut(restWidth(width()), lineHeight);
    // A centred line: each line of a plain text in the middle; a bulleted one as a block
    // only as wide as it needs.
    int left = 0;
    // In a view of 300 with 27 for the bullet and a longest line of 173, the block starts at (300
    // - 27 - 173) / 2 = 50.
    if (_line.center && !_bullet.isEmpty())
        left = std::max(0, (width() - bulletWidth - rest.widest()) / 2);
    if (!_bullet.isEmpty()) {
        painter.setFont(font);
        painter.drawText(QRect(left, 0, bulletWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, _bullet);
    }
    rest.draw(painter, QPoint(left + bulletWidth, 0));
}

void GuideLineView::mouseReleaseEvent(QMouseEvent* event)
{
    // The widget that took the press also gets the release, even outside its edges; the position
    // test lets a member cancel by moving away.
    if (_linked && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit linkActivated(_line.url);
    QWidget::mouseReleaseEvent(event);
}

GuideBox::GuideBox(QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    // The column is as wide as the box: its lines wrap, and it scrolls up and down only.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::StyledPanel);
    _column = new QWidget;
    auto* column = new QVBoxLayout(_column);
    column->setContentsMargins(kGuideBoxMarginX, kGuideBoxMarginY, kGuideBoxMarginX, kGuideBoxMarginY);
    column->setSpacing(kGuideBoxSpacing);
    // This stretch stays the last item and takes the spare height, so a few lines sit at the top.
    column->addStretch(1);
    setWidget(_column);
}

// Deletes the old views at once, so do not call it from a handler of a line's linkActivated: that
// view is still inside its mouse event.
void GuideBox::setLines(const QList<KvBoxLine>& lines)
{
    auto* column = static_cast<QVBoxLayout*>(_column->layout());
    // lineViews() gives a list of its own, so deleting the column's children does not disturb the
    // loop.
    for (GuideLineView* view : lineViews())
        delete view;
    int at = 0;
    for (const KvBoxLine& line : lines) {
        auto* view = new GuideLineView(line, _column);
        connect(view, &GuideLineView::linkActivated, this, &GuideBox::linkActivated);
        column->insertWidget(at++, view);
    }
}

QSize GuideBox::minimumSizeHint() const
{
    // Room for the frame and a scroll bar that can move: the horizontal bar a scroll
    // area counts in is never shown here.
    return {QScrollArea::minimumSizeHint().width(), 2 * frameWidth() + verticalScrollBar()->sizeHint().height()};
}

QSize GuideBox::sizeHint() const
{
    // The block decides the box's height, never its lines: it asks only for the room
    // it needs to scroll.
    return {QScrollArea::sizeHint().width(), minimumSizeHint().height()};
}

QList<GuideLineView*> GuideBox::lineViews() const
{
    // Children come in the order they were made, which is the order of the lines given to
    // setLines().
    return _column->findChildren<GuideLineView*>(Qt::FindDirectChildrenOnly);
}
