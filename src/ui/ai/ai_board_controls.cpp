/*
 * Builds the small widgets that the AI board's panel and bars are made of, each ready styled and
 * parented. The makers hold no state of their own: an action comes in as a function to be run on a
 * click. The line bar is put together from the other makers and acts on the state directly. Its
 * text is fixed when it is built, so a step shows only once the bar is built anew.
 */
#include "ui/ai/ai_board_controls.h"

#include "ui/ai/ai_board_screen_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

QLabel* AiBoardControls::_small(const QString& text, AiSmallStyle style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(11.5);
    font.setBold(style.bold);
    label->setFont(font);
    // An alpha of 222 out of 255 is the 87 % black used when the style names no colour.
    const QColor colour = style.colour ? QColor::fromRgba(*style.colour) : QColor(0, 0, 0, 222);
    // HexArgb keeps the alpha; the plain colour name would drop it.
    label->setStyleSheet(u"color: %1;"_s.arg(colour.name(QColor::HexArgb)));
    return label;
}

KtButton* AiBoardControls::_btn(const QString& label, QRgb colour, std::function<void()> onTap, int fs, QWidget* parent)
{
    KtButton* button = ktButton(label, colour, std::move(onTap), parent);
    QFont font = button->font();
    font.setPointSize(fs);
    button->setFont(font);
    return button;
}

QPushButton* AiBoardControls::_sel(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent)
{
    auto* chip = new QPushButton(label, parent);
    chip->setCursor(onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    styleSel(chip, selected);
    // The chip is also the connection's context, so the action goes away with it.
    if (onTap)
        QObject::connect(chip, &QPushButton::clicked, chip, [onTap = std::move(onTap)] { onTap(); });
    return chip;
}

void AiBoardControls::styleSel(QPushButton* chip, bool selected)
{
    const QString sheet = u"QPushButton { background: %1; color: %2; font-weight: %3; border: 1px solid #1C1C1C;"
                          " border-radius: 3px; padding: 2px 8px; }"_s.arg(selected ? u"#1C1C1C"_s : u"white"_s,
                                                                          selected ? u"white"_s : u"#1C1C1C"_s,
                                                                          selected ? u"bold"_s : u"normal"_s);
    // A new sheet restyles the widget: set it only when it changes.
    if (chip->styleSheet() != sheet)
        chip->setStyleSheet(sheet);
}

QWidget* AiBoardControls::_pvBar(AiBoardScreenState& state, int length, QWidget* parent)
{
    auto* bar = new QWidget(parent);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(4);
    row->addWidget(_small(u"変化図（%1／%2手）"_s.arg(state.lineStep()).arg(length), {}, bar), 1);
    // The handlers hold a pointer to the state, which therefore has to outlive the bar.
    AiBoardScreenState* s = &state;
    row->addWidget(_btn(u"◀"_s, kNav, [s] { s->_pvStepBy(-1); }, 11, bar));
    row->addWidget(_btn(u"▶"_s, kNav, [s] { s->_pvStepBy(1); }, 11, bar));
    row->addWidget(_btn(u"閉じる"_s, kNav, [s] { s->closeLine(); }, 11, bar));
    return bar;
}
