#pragma once

#include <QString>

#include <optional>

// What the mail room does with the match conditions of a kind.
namespace mail_room_screen {

// The ranking contest's conditions as the room shows them: the service's text trimmed, or
// the could-not-read notice when there is none.
QString rankingCondsShown(const std::optional<QString>& text);

// The service fixes the ranking contest's conditions; the member edits every other kind's.
bool condsEditable(const QString& kind);

}  // namespace mail_room_screen
