#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QComboBox;
class QScrollArea;
class QWidget;

// The lesson screen's form fields and the way its tabs and dialogs redraw themselves.
namespace lesson_fields {

// Entries of a drop-down: the shown text and the value it stands for (none for an entry
// that means "none").
using Items = QList<std::pair<QString, std::optional<qint64>>>;

// A drop-down showing the entry of `shown` (nothing when no entry has it); a choice calls
// `onPick` with its value.
QComboBox* dropDown(const Items& items, std::optional<qint64> shown, std::function<void(std::optional<qint64>)> onPick);
// One entry per value, worded by `textOf`.
Items itemsOf(const QList<qint64>& values, const std::function<QString(qint64)>& textOf);
// "<n>分".
QString minutesText(qint64 n);

// `content` in a vertical scroll area without a frame, never scrolling sideways; the bar
// always shown when `barShown`, else as needed.
QScrollArea* scrolled(QWidget* content, bool barShown = false);
// `content` at the top of a scrolling area, the space below it left empty.
QScrollArea* scrolledTop(QWidget* content);

}  // namespace lesson_fields
