#pragma once

#include "util/async/pending.h"

#include <QUrl>

#include <functional>

// The one way the program hands a web page or a mail address to the system's browser or
// mail program. The platform installs its launcher at start-up; the core calls it only
// through these functions.

// The platform's launcher: true when the address was handed over.
using BrowserLauncher = std::function<Pending<bool>(const QUrl& url)>;

// Installs the launcher (an empty one removes it); answers the one it replaces.
BrowserLauncher setBrowserLauncher(BrowserLauncher launcher);

// Whether the address may leave the program: https with a host, or mailto with a
// recipient. Anything else (a bare path, a file address, plain http) stays inside.
bool kvOpensInBrowser(const QUrl& url);

// Hands the address to the launcher: its answer, or a failure without a launcher.
// An address that may not leave the program answers false at once.
Pending<bool> kvOpenUrlByBrowser(const QUrl& url);

// The program-wide opener that every screen uses: kvOpenUrlByBrowser, waited for at
// most 10 s; a time-out, a failure and a refusal all answer false.
Pending<bool> gOpenUrl(const QUrl& url);

inline constexpr qint64 kvOpenUrlLimitMs = 10000;
