#pragma once

#include "util/async/pending.h"

#include <QString>
#include <variant>

class QWidget;

// The password reminder: the member asks the service to mail a temporary password to
// the address registered with the membership. Both questions (is the reception open, and
// the reminder itself) go over short lobby lines of their own, without a login.
namespace forgot_password_dialog {

// Opens the dialog over the page of `context`, its name field holding `loginName`;
// completes when it closes. A tap outside closes it like "閉じる".
Pending<std::monostate> forgotPassword(QWidget* context, const QString& lobbyUrl, const QString& loginName);

}  // namespace forgot_password_dialog
