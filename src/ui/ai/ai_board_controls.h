#pragma once

#include "ui/study/kt_button.h"

#include <QRgb>
#include <QString>

#include <functional>
#include <optional>

class AiBoardScreenState;
class QLabel;
class QPushButton;
class QWidget;

// How a line of _small looks: regular unless bold, black at 87 % unless a colour is given.
struct AiSmallStyle {
    bool bold = false;
    std::optional<QRgb> colour;
};

// The small controls of the AI board's panel and tabs: a line of text, a filled button,
// a toggle chip and the bar that steps through a candidate's line.
class AiBoardControls {
public:
    AiBoardControls() = delete;

    // The fixed roles of the button colours.
    static constexpr QRgb kOrder = KtButton::kRight;        // 終了 and the two orders
    static constexpr QRgb kNav = KtButton::kNavigation;     // navigation, the line bar, removals
    static constexpr QRgb kChoose = KtButton::kGeneral;     // choosing and question mode
    static constexpr QRgb kDark = 0xFF1C1C1C;

    // One line of text at 11.5.
    static QLabel* _small(const QString& text, AiSmallStyle style = {}, QWidget* parent = nullptr);
    // White bold label of size fs on the colour, corners of 3; without onTap faded and inert.
    static KtButton* _btn(const QString& label, QRgb colour, std::function<void()> onTap, int fs = 11,
                          QWidget* parent = nullptr);
    // A chip with a thin dark border, dark and white bold while selected; without onTap it
    // looks the same and does nothing.
    static QPushButton* _sel(const QString& label, bool selected, std::function<void()> onTap,
                             QWidget* parent = nullptr);
    // Restyles a chip of _sel for its selection.
    static void styleSel(QPushButton* chip, bool selected);
    // "変化図（step／length手）" with ◀, ▶ and 閉じる, for the selected candidate or reply.
    static QWidget* _pvBar(AiBoardScreenState& state, int length, QWidget* parent = nullptr);
};
