#pragma once

#include <QString>

class QWidget;

namespace lesson_logic_227 {

// The price box of the booking and walk-in dialogs: "お支払総額" at the left and the amount
// in large red figures at the right, bottoms aligned, across the whole width; the note in
// small grey text under the box when it is not empty. The widget has no parent yet.
QWidget* totalBanner(const QString& amountText, const QString& note);

}  // namespace lesson_logic_227
