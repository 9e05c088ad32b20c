#pragma once

#include "util/json/json_fwd.h"

#include <QString>
#include <QtGlobal>

// The irreversible actions of a player in a game room and their countdown confirmations:
// the question, its seconds, the clock hold it asks for on the member's turn, the whole
// seconds sent with the action, and the texts around the no-result offer and the paid
// lesson extension.
// How the member answered a countdown confirmation, and how long the question was open in
// whole seconds (charged to the member's clock).
struct ConfirmResult {
    bool yes = false;
    int elapsedSec = 0;

    friend bool operator==(const ConfirmResult&, const ConfirmResult&) = default;
};

namespace confirm_actions {

enum class ConfirmAction { resign, pass, arbitration, noResultOffer, noResultAnswer, lessonExtend };

struct ConfirmAsk {
    int seconds = 10;
    QString question;
    bool atTop = false;  // the dialog sits at the top of the window
};

ConfirmAsk confirmAsk(ConfirmAction action);

// The longest the server may hold the member's clock for a confirmation of `seconds`:
// the countdown and half a second (10 500 and 30 500 ms).
qint64 confirmHoldCapMs(int seconds);
// Whole seconds of a time in milliseconds, truncated (never below 0).
int wholeSeconds(qint64 ms);

inline const QString kNoResultOffered = QStringLiteral("無勝負を申し出ました。相手方の返事を待っています。");
inline const QString kNoResultRefused = QStringLiteral("相手方は無勝負に同意しませんでした。対局を続けます。");
inline const QString kLessonLowTime = QStringLiteral("残り時間が少なくなっております。［＋10分］で持時間を追加できます。");

// The status line after the lesson extension answered (null: no answer came).
QString lessonExtendStatus(const Json* answer);
// The low-time notice of a lesson game: the extension is offered and the member's main
// time left is between 1 and 180 seconds.
bool lessonWarnOn(bool offered, int mainSecondsLeft);

}  // namespace confirm_actions
