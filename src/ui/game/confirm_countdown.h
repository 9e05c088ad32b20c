#pragma once

#include "util/async/pending.h"
#include "util/game/confirm_actions.h"

#include <QString>

class QWidget;

// Confirms an irreversible game action: "はい(Y)" or "いいえ(N)" under the question and
// "残り n 秒", red from 5 seconds; the dialog answers no by itself once the seconds are
// over, and a tap outside it does nothing. With `alignTop` it sits at the top of the
// window.
Pending<ConfirmResult> showConfirmCountdown(QWidget* context, int seconds, const QString& message,
                                            bool alignTop = false);
