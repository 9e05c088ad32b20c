#pragma once

#include <QIcon>

class QStyle;

namespace mail_bar_icons {

// The icon of the contest home (`home` true) or of the trash box on the room's right bar:
// the desktop theme's, else the style's own.
QIcon barIcon(bool home, const QStyle* style);

}  // namespace mail_bar_icons
