#pragma once

#include "util/async/pending.h"

#include <QString>

#include <optional>
#include <variant>

class QWidget;

// The lobby address the program's member lines use, from the build's service site.
QString myPageLobbyAddress();

// Opens the settings screen above the page of `context` with the member page wired to a
// short-lived lobby line of its own: it reads the member record, hands the screen the
// eight member operations over that line, and closes the line when the screen has
// closed. Completes then; an error of the line reaches the caller after the line is
// closed. Without a token the screen opens without member data and no line is made.
// While an earlier call still reads the member record, a call does nothing.
Pending<std::monostate> openSettingsWithMyPage(QWidget* context, const std::optional<QString>& token,
                                               const QString& lobbyAddress = myPageLobbyAddress());
