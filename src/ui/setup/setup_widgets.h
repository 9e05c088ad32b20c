#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;

// A flat button drawn as a face of one colour with bold text: the setup screen's tabs,
// its three buttons, its close box and the round reset marks of its items.
class SetupFaceButton : public QAbstractButton {
    Q_OBJECT
public:
    SetupFaceButton(const QString& text, QColor face, QColor ink, QWidget* parent = nullptr);

    void setColours(QColor face, QColor ink);
    // Drawn as a circle (the reset marks) instead of a rounded box.
    void setRound(bool round);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _face;
    QColor _ink;
    bool _round = false;
};

// A number dropdown and the unit after it, kept apart so rows can line them up.
struct SetupDd {
    QComboBox* box;
    QLabel* unit;
};

// Runs a change of the screen's state as one step, after which the visible tab is built
// anew from the state.
using SetupChange = std::function<void(const std::function<void()>& mutation)>;

// The controls every tab of the setup screen is made of. A control without a handler is
// disabled and grey; a handler runs only on the member's own choice.
namespace setup_widgets {

inline constexpr int itemLabelWidth = 118;
inline constexpr int fieldLabelWidth = 108;

// One item: its label, its content and the round reset mark "※" at its right end. The
// mark does nothing without a reset; `dimReset` draws it in a dimmed pink.
QWidget* item(const QString& label, QWidget* content, std::function<void()> reset, bool dimReset = false);
// The dark line between items.
QWidget* separator();
// A tab's content: its items from the top, each closed by a dark line.
QWidget* tab(const QList<QWidget*>& items);

// A dropdown of texts standing for values; `current` picks the shown one.
QComboBox* dropdown(const QString& name, const QList<std::pair<QString, qint64>>& choices, qint64 current,
                    std::function<void(qint64)> onChosen);
// A number dropdown with its unit. A value that is not among the choices shows first.
SetupDd dd(const QString& name, const QList<qint64>& choices, qint64 value, const QString& unit,
           std::function<void(qint64)> onChosen);

// Four choices in two columns (0 and 1 left, 2 and 3 right); a label chooses like its
// radio.
QWidget* radio4(const QString& name, const QStringList& labels, int value, std::function<void(int)> onChosen);

QCheckBox* checkBox(const QString& name, const QString& label, bool value, std::function<void(bool)> onToggled);

// A line of explanation, wrapped, in the given colour.
QLabel* note(const QString& text, QColor colour);

}  // namespace setup_widgets

// Field rows lined up in one grid: the label in a column 108 wide, the value's dropdown
// and unit, and, when the field has a range, a gap, the range's label, the lowest value,
// "～" and the highest value.
class SetupFieldGrid : public QWidget {
    Q_OBJECT
public:
    explicit SetupFieldGrid(QWidget* parent = nullptr);

    struct Range {
        QString label;
        SetupDd lowest;
        SetupDd highest;
    };
    void addRow(const QString& label, SetupDd value, std::optional<Range> range = std::nullopt);
    // Read-only grey boxes under the value, the lowest and the highest dropdowns.
    void addBoxRow(const QString& label, const QStringList& texts, const QString& name);

private:
    QGridLayout* _grid;
    int _rows = 0;
};
