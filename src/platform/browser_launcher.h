#pragma once

#include "util/async/pending.h"

#include <QUrl>

// The system's browser and mail program, reached through Qt's desktop services.
namespace browser_launcher {

// Opens the address in the external application registered for its scheme: true when
// the system took it.
Pending<bool> open(const QUrl& url);

}  // namespace browser_launcher
