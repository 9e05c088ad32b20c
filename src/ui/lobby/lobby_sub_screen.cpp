/*
 * Shows a room message as a scrolling column of rich-text labels, one per line, under a coloured
 * header. setMessage does the work: it compares the new message with the stored one, throws the
 * old body away and builds a new one, or leaves an empty card when there are no lines. The red
 * words are marked while each line is turned into HTML.
 */
#include "ui/lobby/lobby_sub_screen.h"

#include "ui/frame/kv_theme.h"
#include "ui/lobby/lobby_kit.h"
#include "util/lobby/room_message_spans.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr quint32 kSubScreenCream = 0xFFFFFBEA;

// One line of the message as rich text in `font`: its red parts bold, the line 1.45 high.
QString subScreenLine(const QString& line, qsizetype index, const QList<QStringList>& redLines, const QStringList& red,
                      const QFont& font)
{
    // The line height is worked out from `font`, so it must be the font set on the label.
    QString html = QStringLiteral("<p style=\"%1\">").arg(kv_theme::lineHeightStyle(font, 1.45));
    for (const room_lobby_screen::RoomMsgPart& part : room_lobby_screen::roomMsgParts(line, index, redLines, red)) {
        // Escaped part by part before the tags are added, so "<" in a message shows as a character
        // and cannot open a tag.
        const QString text = part.text.toHtmlEscaped();
        html += part.red ? QStringLiteral("<span style=\"color:%1; font-weight:bold\">%2</span>")
                               .arg(QColor::fromRgba(room_lobby_screen::kRoomMsgRed).name(), text)
                         : text;
    }
    return html + QStringLiteral("</p>");
}

}  // namespace

LobbySubScreen::LobbySubScreen(QWidget* parent) : QWidget(parent)
{
    const lobby_kit::HeadedCard card = lobby_kit::headedCard(this, QStringLiteral("サブ画面"));
    _header = card.header;
    _column = card.column;
    _scroll = new QScrollArea;
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    // A bar that is always there keeps the wrapping width the same for short and long messages.
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->hide();
    card.column->addWidget(_scroll, 1);
    // Empty space under the header while there is no message.
    card.column->addStretch(1);
    setMinimumHeight(60);
}

void LobbySubScreen::setMessage(const QString& title, const QStringList& lines, const QStringList& red,
                                const QList<QStringList>& redLines)
{
    // The red words count as well: the same text with other marks is built again.
    if (title == _title && lines == _lines && red == _red && redLines == _redLines)
        return;
    _title = title;
    _lines = lines;
    _red = red;
    _redLines = redLines;
    // The labels are children of the body, so their pointers are dropped before it is deleted.
    _lineLabels.clear();
    // Without lines the title is ignored and the default header returns.
    if (lines.isEmpty())
        _header->setText(QStringLiteral("サブ画面"));
    else
        _header->setText(title.isEmpty() ? QStringLiteral("指導対局を受けられる会員様へ") : title);
    delete _body;
    _body = nullptr;
    _scroll->setVisible(!lines.isEmpty());
    // Index 2 is the empty stretch after the header and the scroll area. It takes the free height
    // only while no message shows.
    _column->setStretch(2, lines.isEmpty() ? 1 : 0);
    if (lines.isEmpty())
        return;
    _body = new QWidget;
    lobby_kit::fill(_body, kSubScreenCream);
    auto* column = new QVBoxLayout(_body);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(2);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A line that opens with "【" starts a section.
        if (i > 0 && lines.at(i).startsWith(u'【'))
            column->addSpacing(8);
        auto* line = new QLabel;
        QFont font = line->font();
        font.setPointSizeF(11.5);
        line->setFont(font);
        line->setText(subScreenLine(lines.at(i), i, redLines, red, font));
        line->setTextFormat(Qt::RichText);
        line->setWordWrap(true);
        QPalette ink = line->palette();
        ink.setColor(QPalette::WindowText, Qt::black);
        line->setPalette(ink);
        column->addWidget(line);
        _lineLabels.append(line);
    }
    // Keeps a short message at the top instead of spreading its lines over the height.
    column->addStretch(1);
    // Called last because QScrollArea expects the widget's layout to be set already. The scroll
    // area takes ownership of the body.
    _scroll->setWidget(_body);
}

void LobbySubScreen::setHeaderColour(quint32 argb)
{
    lobby_kit::fill(_header, argb);
}

QString LobbySubScreen::lineText(qsizetype index) const
{
    // Without a message the label list is empty, so each index gives an empty string.
    return index >= 0 && index < _lineLabels.size() ? _lineLabels.at(index)->text() : QString();
}

QString LobbySubScreen::headerText() const
{
    return _header->text();
}
