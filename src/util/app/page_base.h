#pragma once

#include <QUrl>

// The address of the program itself, against which its addresses are worked out: a
// local file address for the desktop program, so it never counts as a base and every
// endpoint follows from the build's service site (server_addresses).
QUrl kvPageBase();
