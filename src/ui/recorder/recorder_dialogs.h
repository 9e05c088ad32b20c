#pragma once

#include "net/game/rec_finish_form.h"
#include "util/async/pending.h"

#include <QString>

#include <optional>

class QWidget;

// The recorder's dialogs. Each opens over the page of `context` and answers through its
// pending result; a tap outside answers nothing.
namespace recorder_dialogs {

// How the game ended, as op "result" sends it.
struct FinishAnswer {
    QString how;
    std::optional<QString> winner;  // "black" or "white"; none for a way without a winner
};

// The finish dialog, starting from `form`: the eight ways, the winner when the way asks
// for one (fixed when the side to move lost), and a note; 確認 answers, 取消 does not.
Pending<std::optional<FinishAnswer>> finish(QWidget* context, const RecFinishForm& form);
// The question before a pause of `seconds` counts as a mistake: true for 数える.
Pending<std::optional<bool>> unpause(QWidget* context, qint64 seconds);
// The question before a result is recorded, with `text`: true for 確定.
Pending<std::optional<bool>> confirmFinal(QWidget* context, const QString& text);

}  // namespace recorder_dialogs
