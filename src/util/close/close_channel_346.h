#pragma once

#include <QString>

// The method channel on which the window shell around the program asks before it closes
// the window ("askClose", answered true or false) and the program asks the shell to
// bring the window to the front ("bringToFront").
namespace close_channel_346 {

inline QString name()
{
    return QStringLiteral("korvane/close346");
}
inline QString askClose()
{
    return QStringLiteral("askClose");
}
inline QString bringToFront()
{
    return QStringLiteral("bringToFront");
}

}  // namespace close_channel_346
