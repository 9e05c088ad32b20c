#pragma once

#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QWidget;

// The small controls of the AI board's right panel. Colours are ARGB.
namespace ai_tab_controls {

inline constexpr quint32 kAiGrey = 0x8A000000;       // black at 54 %
inline constexpr quint32 kAiDarkRed = 0xFF6D3540;    // ordering
inline constexpr quint32 kAiSlate = 0xFF546E7A;      // removal of entries
inline constexpr quint32 kAiDarkSlate = 0xFF37474F;  // selection and question mode

// One line of text at 11.5 points, black at 87 % unless a colour is given.
QLabel* aiSmall(const QString& text, bool bold = false, std::optional<quint32> colour = {});
// A small filled button, white bold label on `colour`; without onTap at 45 % opacity and
// disabled.
QPushButton* aiBtn(const QString& label, quint32 colour, std::function<void()> onTap, qreal fs = 11);
// A toggle chip: dark with white bold text when selected; without onTap it does nothing
// and looks the same.
QPushButton* aiSel(const QString& label, bool selected, std::function<void()> onTap);
// A text line that reacts to a tap over its whole width; light blue when selected.
QPushButton* aiRow(const QString& text, bool selected, std::function<void()> onTap,
                   std::optional<quint32> colour = {});

}  // namespace ai_tab_controls
