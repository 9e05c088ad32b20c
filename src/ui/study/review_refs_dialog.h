#pragma once

#include "util/async/pending.h"

#include <QString>

#include <optional>

class QWidget;

// The question before sending reference diagrams to the opponent: how many go, and a
// covering text of at most 2000 characters. Answers the text (perhaps empty) on 送る;
// none on やめる or a tap outside.
Pending<std::optional<QString>> ktAskSendRefs(QWidget* context, int count);

// The longest covering text.
inline constexpr int kRefsCoverMax = 2000;
