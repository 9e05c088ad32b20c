#pragma once

#include "net/mail/mail_snapshot.h"

#include <QList>
#include <QString>

#include <optional>

// One label and its value in a box of the read-only game viewer.
struct MailViewRow {
    QString label;
    QString value;
    friend bool operator==(const MailViewRow&, const MailViewRow&) = default;
};

// What the read-only correspondence viewer shows of a game, before the snapshot arrives
// (none) and after: the game's box, each player's box and the status line. The clocks do
// not run: they are the snapshot's.
namespace mail_anticipation_rows {

// A snapshot the viewer can draw: 2 … 25 lines and a point for every cell of its board.
bool _drawable(const MailSnapshot& snapshot);

// 01:02:05; the hours keep all their digits.
QString _hms(qint64 seconds);
// 1時間2分; negative counts as 0.
QString _hourMin(qint64 seconds);

// 置石, 持ち時間, 対局時間, 手数.
QList<MailViewRow> _gameInfoRows(const std::optional<MailSnapshot>& snapshot);
// 段級位, コミ, ハマ, 持ち時間, 秒読み, 秒読み回数, 残り時間 of one colour.
QList<MailViewRow> _playerRows(const std::optional<MailSnapshot>& snapshot, int colour, const QString& rankLabel);
// 棋譜再現（手数 57）; empty before the snapshot.
QString _statusText(const std::optional<MailSnapshot>& snapshot);

}  // namespace mail_anticipation_rows
