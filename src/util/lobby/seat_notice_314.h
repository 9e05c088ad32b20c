#pragma once

#include <QString>

#include <optional>

// The two texts with which the lobby reports a game that is gone from the server.
namespace seat_notice_314 {

// The server's no-game text trimmed; "前回の対局はサーバーの再起動により終了しました。"
// when that is empty or there is none.
QString lobbyNoGameText332(const std::optional<QString>& text);

// The seat-drop dialog's text: the trimmed text when the server dropped the seat and the
// text is not empty; else none.
std::optional<QString> seatDropWindowText(bool seatDrop, const std::optional<QString>& text);

}  // namespace seat_notice_314
