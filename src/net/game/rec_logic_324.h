#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// The recorder's pure rules: how a clock reads, how a game may end and what the finish
// dialog starts from, and when the server says another recorder took the game.
namespace rec_logic_324 {

// One way a game can end, as the finish dialog offers it and op "result" sends it.
struct RecFinishKey {
    QString key;       // the "how" of op "result"
    QString label;
    bool needsWinner;  // the dialog asks who won
    bool turnLoss;     // the side to move is the one that loses
};

// The eight ways, in the dialog's order.
const QList<RecFinishKey>& recFinishKeys();
bool recFinishKnown(const QString& key);
bool recFinishNeedsWinner(const QString& key);
bool recFinishTurnLoss(const QString& key);

// Whole seconds as the side rows show them: "秒読み" below 1, else hours, minutes and
// seconds without leading zeros (45秒, 1分1秒, 1時間0分5秒).
QString recClockText(qint64 secs);
// The dialog's first choice by the game's status.
QString recFinishDefault(const QString& status);
// A result's reason as a finish key: the two Japanese reasons the server writes are
// turned back; any other text stays as it is.
QString recHowOfReason(const QString& reason);
// Another recorder took the game over: the last error's code says so, or its text does.
bool recChangedError332(const std::optional<QString>& code, const QString& text);

}  // namespace rec_logic_324
