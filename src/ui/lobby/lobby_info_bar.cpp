/*
 * Lays out one row of two labels and a painted dot, and touches only the parts whose value has
 * changed. The dot keeps no state: it reads the bar's _lineOk through a pointer, so setTexts must
 * write the flag before it asks the dot to repaint. The texts are stored in the labels alone, and
 * the getters read them back from there.
 */
#include "ui/lobby/lobby_info_bar.h"

#include "ui/lobby/lobby_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

constexpr quint32 kInfoBarBorder = 0xFFBDBDBD;
constexpr quint32 kInfoBarGrey = 0xFF757575;
constexpr quint32 kInfoBarGreen = 0xFF2E7D32;
constexpr quint32 kInfoBarRed = 0xFFD32F2F;

// The line dot.
class InfoBarDot : public QWidget {
public:
    // The flag is read at paint time, so the pointer must stay valid for as long as the dot can be
    // painted; the bar passes its own member.
    explicit InfoBarDot(const bool* ok) : _ok(ok) { setFixedSize(12, 12); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(lobby_kit::colour(*_ok ? kInfoBarGreen : kInfoBarRed));
        painter.drawEllipse(QRectF(1, 1, 10, 10));
    }

private:
    const bool* _ok;
};

}  // namespace

LobbyInfoBar::LobbyInfoBar(QWidget* parent) : QWidget(parent)
{
    lobby_kit::fill(this, 0xFFFFFFFF);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(12);
    _counts = new QLabel(this);
    _counts->setTextFormat(Qt::PlainText);
    // This label takes the stretch, and its own text width does not count, so long room names are
    // cut instead of widening the lobby.
    _others = lobby_kit::elided(QString(), Qt::AlignRight | Qt::AlignVCenter);
    QPalette grey = _others->palette();
    grey.setColor(QPalette::WindowText, lobby_kit::colour(kInfoBarGrey));
    _others->setPalette(grey);
    _dot = new InfoBarDot(&_lineOk);
    row->addWidget(_counts);
    row->addWidget(_others, 1);
    row->addWidget(_dot);
}

void LobbyInfoBar::setTexts(const QString& counts, const QString& otherRooms, bool lineOk)
{
    if (_counts->text() != counts)
        _counts->setText(counts);
    if (_others->text() != otherRooms) {
        _others->setText(otherRooms);
        // The tooltip carries the full text for when the label shows it cut.
        _others->setToolTip(otherRooms);
    }
    if (_lineOk != lineOk) {
        _lineOk = lineOk;
        _dot->update();
    }
}

QString LobbyInfoBar::countsText() const
{
    return _counts->text();
}

QString LobbyInfoBar::otherRoomsText() const
{
    return _others->text();
}

void LobbyInfoBar::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(lobby_kit::colour(kInfoBarBorder));
    // A one-pixel outline of a rectangle reaches one pixel past its right and bottom: in a bar 100
    // wide it would fall on column 100, outside; the adjustment puts it on 99.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
