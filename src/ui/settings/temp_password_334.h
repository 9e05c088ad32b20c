#pragma once

#include "ui/settings/open_settings_with_my_page.h"
#include "util/async/pending.h"
#include "util/json/json_fwd.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The forced change of a temporary password ("仮のパスワード") that the service's office
// gave the member.
namespace temp_password_334 {

// The change of a password to `next`: the service's answer {"ok", "error"}, or none when
// it did not answer.
using ChangeTo = std::function<Pending<std::optional<Json>>(const QString& next)>;

// Asks for a new password in a dialog that cannot be dismissed and changes it through
// `change`, until the service takes one; answers the new password then. A refusal shows
// the service's text in the dialog, which stays open for another try.
Pending<std::optional<QString>> askChangeTempPassword(QWidget* context, ChangeTo change);

// Asks for a new password in a dialog that cannot be dismissed, sends the change over a
// short-lived lobby line with `token`, and answers the new password once the service has
// taken it. The line is closed when the dialog has closed. With an empty token nothing
// is shown and the answer is none at once; a line that cannot be opened fails.
Pending<std::optional<QString>> askChangeTempPasswordViaLobby(QWidget* context, const QString& currentPassword,
                                                              const std::optional<QString>& token,
                                                              const QString& lobbyAddress = myPageLobbyAddress());

}  // namespace temp_password_334
