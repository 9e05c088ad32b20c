#pragma once

#include "util/app/build_identity.h"

#include <QtGlobal>

#include <optional>

// The service's word on this build, sent with every login: the oldest build it still
// admits ("min") and the newest one ("latest"). The program keeps nothing of it.
enum class DesktopVerdict {
    ok,      // nothing to say
    notice,  // a newer build exists: tell the member, then go on
    block,   // this build is no longer admitted: tell the member and stop
};

namespace update_gate {

// block when `min` is above 0 and above the build; else notice when `latest` is; else
// ok. A value equal to the build admits it; absent, 0 or below is no demand.
DesktopVerdict desktopVerdict(std::optional<qint64> min, std::optional<qint64> latest,
                              qint64 build = kvBuildNumber);

}  // namespace update_gate
