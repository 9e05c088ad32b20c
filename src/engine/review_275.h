#pragma once

#include <QList>

// What the study screen offers other screens.
namespace review_275 {

// The study spans a member may choose: 0 to 18 classes above the players' average, in
// rising order. A new list every call.
QList<int> ktSpanChoices();

}  // namespace review_275
