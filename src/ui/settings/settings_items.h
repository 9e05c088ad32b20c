#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

// The controls the settings screen's study and board tabs are made of. A control without
// an action is greyed and does nothing; an action runs only on the member's own choice.
namespace settings_items {

inline constexpr int labelColumnWidth = 132;
inline constexpr int foldBelowWidth = 480;

// Whether an item that has `width` pixels puts its label and reset mark on a line above
// its controls, rather than the label in a column at the left.
constexpr bool settingsFoldItem348(int width)
{
    return width < foldBelowWidth;
}

// One item: its label, its controls and the round reset mark "※". Folded, the label and
// the mark stand on a line above the controls. The item is named after its label.
QWidget* item(const QString& label, QWidget* controls, std::function<void()> reset, bool folded);

// A radio button and its text; a tap on either chooses.
QRadioButton* radioCell(const QString& text, bool on, std::function<void()> choose);
// A tick box and its text; a tap on the text turns the value over, on the box sets it.
QCheckBox* tickCell(const QString& text, bool on, std::function<void(bool)> set);
// A drop-down list of `labels` showing entry `current`, followed by `unit`; named `name`.
QWidget* choiceList(const QString& name, const QStringList& labels, int current, const QString& unit,
                    std::function<void(int index)> choose);
// A wrapped line of explanation in a dim colour.
QLabel* note(const QString& text);
// Widgets side by side, left-aligned, or one under the other.
QWidget* row(const QList<QWidget*>& widgets, int spacing = 12);
QWidget* column(const QList<QWidget*>& widgets, int spacing = 6);

}  // namespace settings_items

// A colour tile of the photographic board: a radio button above the board's colour
// picture, 52 by 100, or its plain colour when the picture is missing. The chosen tile has
// a thicker dark frame. A tap on the picture or on the radio chooses it.
class BoardColourTile : public QWidget {
    Q_OBJECT
public:
    BoardColourTile(int colour, bool chosen, std::function<void()> choose, QWidget* parent = nullptr);

    // The plain colour of tile `colour` (0 to 3).
    static QColor fallbackColour(int colour);
    bool isChosen() const { return _chosen; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool _chosen;
    std::function<void()> _choose;
};
