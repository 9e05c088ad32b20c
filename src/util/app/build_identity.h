#pragma once

#include <QString>

// What this build calls itself: the update gate compares the server's desktop version
// record with the build number, the about page shows it, and the login screen's title
// band shows the version label (a fixed text, not derived from the number).
inline constexpr int kvBuildNumber = 20261028;

inline QString kvVersionLabel()
{
    return QStringLiteral("Version:7.10");
}
