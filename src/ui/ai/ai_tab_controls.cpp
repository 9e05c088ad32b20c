/*
 * Makes the styled labels, buttons, chips and rows of the tabs. The widgets come back without a
 * parent, so the caller owns them until a layout or parent takes them. Colours are ARGB numbers
 * turned into style sheet text, and an empty handler means no action, which each kind of button
 * treats in its own way.
 */
#include "ui/ai/ai_tab_controls.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace ai_tab_controls {

namespace {

QString aiCss(quint32 argb)
{
    // Alpha is the top byte and is written from 0 to 255: 0xDE000000 becomes rgba(0, 0, 0, 222).
    return u"rgba(%1, %2, %3, %4)"_s.arg((argb >> 16) & 0xFF).arg((argb >> 8) & 0xFF).arg(argb & 0xFF).arg(argb >> 24);
}

void aiFont(QWidget* widget, qreal points, bool bold)
{
    QFont font = widget->font();
    font.setPointSizeF(points);
    font.setBold(bold);
    widget->setFont(font);
}

}  // namespace

QLabel* aiSmall(const QString& text, bool bold, std::optional<quint32> colour)
{
    auto* label = new QLabel(text);
    // Without this a text containing tags could be taken for rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    aiFont(label, 11.5, bold);
    label->setStyleSheet(u"QLabel { color: %1; background: transparent; }"_s.arg(aiCss(colour.value_or(0xDE000000))));
    return label;
}

QPushButton* aiBtn(const QString& label, quint32 colour, std::function<void()> onTap, qreal fs)
{
    auto* button = new QPushButton(label);
    aiFont(button, fs, true);
    button->setStyleSheet(u"QPushButton { color: white; background: %1; border: none; border-radius: 3px;"
                          " padding: 3px 8px; }"_s.arg(aiCss(colour)));
    if (onTap) {
        QObject::connect(button, &QPushButton::clicked, button, [onTap = std::move(onTap)] { onTap(); });
    } else {
        // The style sheet has no rule for the disabled state, so the opacity effect is what makes
        // it visible.
        button->setEnabled(false);
        auto* faded = new QGraphicsOpacityEffect(button);
        faded->setOpacity(0.45);
        button->setGraphicsEffect(faded);
    }
    return button;
}

QPushButton* aiSel(const QString& label, bool selected, std::function<void()> onTap)
{
    auto* chip = new QPushButton(label);
    chip->setCheckable(false);
    aiFont(chip, 11, selected);
    chip->setStyleSheet(selected ? u"QPushButton { color: white; background: #1C1C1C; border: 1px solid #1C1C1C;"
                                   " border-radius: 3px; padding: 3px 8px; }"_s
                                 : u"QPushButton { color: #1C1C1C; background: white; border: 1px solid #1C1C1C;"
                                   " border-radius: 3px; padding: 3px 8px; }"_s);
    chip->setProperty("selected", selected);
    // Without a handler the chip keeps its normal look and stays enabled; a click just does
    // nothing.
    if (onTap)
        QObject::connect(chip, &QPushButton::clicked, chip, [onTap = std::move(onTap)] { onTap(); });
    return chip;
}

QPushButton* aiRow(const QString& text, bool selected, std::function<void()> onTap, std::optional<quint32> colour)
{
    auto* row = new QPushButton(text);
    aiFont(row, 11.5, false);
    row->setStyleSheet(u"QPushButton { text-align: left; color: %1; background: %2; border: none; padding: 2px 4px; }"_s
                           .arg(aiCss(colour.value_or(0xDE000000)), selected ? u"#E3F2FD"_s : u"transparent"_s));
    row->setProperty("selected", selected);
    // A row without a handler is also taken out of the keyboard's focus order, as there is nothing
    // to trigger.
    if (onTap)
        QObject::connect(row, &QPushButton::clicked, row, [onTap = std::move(onTap)] { onTap(); });
    else
        row->setFocusPolicy(Qt::NoFocus);
    return row;
}

}  // namespace ai_tab_controls
