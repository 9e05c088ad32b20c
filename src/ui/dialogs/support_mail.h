#pragma once

#include "ui/frame/kv_snack_bar.h"

#include <QUrl>

#include <functional>

class QWidget;

// The 〒 button of the game room, the replay and the mail board: a mail to the service's
// support address with the fixed subject, handed to the mail program through gOpenUrl
// (at most 10 s). When the mail program could not be started and the screen is still
// shown (`shown`), a passing notice names the address.
namespace support_mail {

QUrl supportMailUrl();
void kvMailSupport(QWidget* context, std::function<bool()> shown, qint64 snackMs = kvSnackDefaultMs);

}  // namespace support_mail
