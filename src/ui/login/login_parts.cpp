#include "ui/login/login_parts.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QResizeEvent>

#include <algorithm>

namespace {

constexpr int kRoomButtonWidth = 210;
constexpr int kRoomButtonWideMax = 380;
constexpr int kBlankLineHeight = 18;
constexpr int kBulletGap = 13;

QFont pointFont(const QFont& base, qreal points, bool bold = false)
{
    QFont font = base;
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// A line's text as an escaped paragraph with a line height of 1.4: markup a server sends
// stays visible text.
QString guideParagraph(const QString& text, Qt::Alignment align)
{
    const char* alignName = align.testFlag(Qt::AlignHCenter) ? "center" : "left";
    return QStringLiteral("<p style=\"line-height:140%; margin:0\" align=\"%1\">%2</p>")
        .arg(QLatin1String(alignName), text.toHtmlEscaped());
}

QLabel* guideLabel(const QString& text, Qt::Alignment align, const QFont& font, bool linked)
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::RichText);
    label->setText(guideParagraph(text, align));
    label->setWordWrap(true);
    label->setAlignment(align | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f = font;
    f.setUnderline(linked);
    label->setFont(f);
    if (linked) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, QColor::fromRgba(GuideLineView::linkColour));
        label->setPalette(p);
    }
    return label;
}

}  // namespace

LoginBreakRow::LoginBreakRow(int threshold, QWidget* parent) : QWidget(parent), _threshold(threshold)
{
    _box = new QBoxLayout(QBoxLayout::TopToBottom, this);
    _box->setContentsMargins(0, 0, 0, 0);
    _box->setSpacing(12);
    // The row's width must not hold the widget wide: the least width is the stacked one.
    _box->setSizeConstraint(QLayout::SetNoConstraint);
}

QSize LoginBreakRow::minimumSizeHint() const
{
    int width = 0;
    for (const auto& [widget, minHeight] : _stackedMinHeights)
        width = std::max(width, widget->minimumSizeHint().width());
    return {width, _box->minimumSize().height()};
}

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

void LoginBreakRow::arrangeFor(int width)
{
    const bool row = width >= _threshold;
    for (const auto& [widget, minHeight] : _stackedMinHeights)
        widget->setMinimumHeight(row ? 0 : minHeight);
    const QBoxLayout::Direction direction = row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (_box->direction() != direction)
        _box->setDirection(direction);
}

LoginRoomButton::LoginRoomButton(const QString& room, const QString& title, const QString& secondLine,
                                 QWidget* parent)
    : QAbstractButton(parent), _room(room)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setText(title);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 8, 4);
    row->setSpacing(4);
    _mark = new QRadioButton(this);
    _mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    _mark->setFocusPolicy(Qt::NoFocus);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    _title = new QLabel(title, this);
    _title->setTextFormat(Qt::PlainText);
    _title->setFont(pointFont(font(), 13));
    _title->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(_title);
    if (!secondLine.isEmpty()) {
        _second = new QLabel(secondLine, this);
        _second->setTextFormat(Qt::PlainText);
        _second->setWordWrap(true);
        _second->setFont(pointFont(font(), 11));
        _second->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(_second);
    }
    // The mark stands level with the middle of the title.
    auto* markColumn = new QVBoxLayout;
    markColumn->setContentsMargins(0, 0, 0, 0);
    markColumn->addSpacing(std::max(0, (_title->sizeHint().height() - _mark->sizeHint().height()) / 2));
    markColumn->addWidget(_mark);
    markColumn->addStretch(1);
    row->addLayout(markColumn);
    row->addLayout(texts, 1);

    // As wide as it needs up to 380 pixels with a second line; else exactly 210.
    if (_second) {
        const int natural = 4 + _mark->sizeHint().width() + 4
            + std::max(_title->sizeHint().width(), _second->fontMetrics().horizontalAdvance(secondLine)) + 8;
        _width = std::min(natural, kRoomButtonWideMax);
        setMaximumWidth(kRoomButtonWideMax);
    } else {
        _width = kRoomButtonWidth;
        setFixedWidth(kRoomButtonWidth);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    connect(this, &QAbstractButton::toggled, _mark, &QRadioButton::setChecked);
}

QString LoginRoomButton::secondLine() const
{
    return _second ? _second->text() : QString();
}

QSize LoginRoomButton::sizeHint() const
{
    return {_width, heightForWidth(_width)};
}

int LoginRoomButton::heightForWidth(int width) const
{
    const QLayout* rows = layout();
    return rows->hasHeightForWidth() ? rows->totalHeightForWidth(width) : rows->totalSizeHint().height();
}

void LoginRoomButton::paintEvent(QPaintEvent*)
{
    if (!hasFocus() && !underMouse() && !isDown())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor shade = palette().color(QPalette::Highlight);
    shade.setAlphaF(isDown() ? 0.18f : 0.08f);
    painter.setPen(hasFocus() ? QPen(palette().color(QPalette::Highlight), 1) : Qt::NoPen);
    painter.setBrush(shade);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

GuideLineView::GuideLineView(const KvBoxLine& line, QWidget* parent)
    : QWidget(parent), _line(line), _linked(!line.url.isEmpty() && apptext_330::kvLinkOk(line.url))
{
    if (_line.text.isEmpty()) {
        setFixedHeight(kBlankLineHeight);
        return;
    }
    if (_linked)
        setCursor(Qt::PointingHandCursor);
    const QFont font = pointFont(this->font(), 13);
    const auto [bullet, rest] = apptext_330::kvBulletOf(_line.text);
    const Qt::Alignment align = _line.center ? Qt::AlignHCenter : Qt::AlignLeft;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kBulletGap);
    if (bullet.isEmpty()) {
        row->addWidget(guideLabel(_line.text, align, font, _linked), 1);
        return;
    }
    // The bullet in its own column; the rest wraps beside it. A centred bulleted line is
    // only as wide as it needs.
    auto* mark = guideLabel(bullet, Qt::AlignLeft, font, _linked);
    mark->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* text = guideLabel(rest, Qt::AlignLeft, font, _linked);
    if (_line.center) {
        row->addStretch(1);
        row->addWidget(mark, 0, Qt::AlignTop);
        row->addWidget(text, 0);
        row->addStretch(1);
    } else {
        row->addWidget(mark, 0, Qt::AlignTop);
        row->addWidget(text, 1);
    }
}

void GuideLineView::mouseReleaseEvent(QMouseEvent* event)
{
    if (_linked && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit linkActivated(_line.url);
    QWidget::mouseReleaseEvent(event);
}

GuideBox::GuideBox(QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::StyledPanel);
    _column = new QWidget;
    auto* column = new QVBoxLayout(_column);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(2);
    column->addStretch(1);
    setWidget(_column);
}

void GuideBox::setLines(const QList<KvBoxLine>& lines)
{
    auto* column = static_cast<QVBoxLayout*>(_column->layout());
    for (GuideLineView* view : lineViews())
        delete view;
    int at = 0;
    for (const KvBoxLine& line : lines) {
        auto* view = new GuideLineView(line, _column);
        connect(view, &GuideLineView::linkActivated, this, &GuideBox::linkActivated);
        column->insertWidget(at++, view);
    }
}

QList<GuideLineView*> GuideBox::lineViews() const
{
    return _column->findChildren<GuideLineView*>(Qt::FindDirectChildrenOnly);
}
