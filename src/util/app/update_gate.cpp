/*
 * Weighs the build against the server's two version numbers.
 */
#include "util/app/update_gate.h"

namespace update_gate {
namespace {

bool demandsNewer(std::optional<qint64> version, qint64 build)
{
    return version && *version > 0 && *version > build;
}

}  // namespace

DesktopVerdict desktopVerdict(std::optional<qint64> min, std::optional<qint64> latest, qint64 build)
{
    // Tested first so that block wins over notice: min 12, latest 15 and build 10 give block.
    if (demandsNewer(min, build))
        return DesktopVerdict::block;
    if (demandsNewer(latest, build))
        return DesktopVerdict::notice;
    return DesktopVerdict::ok;
}

}  // namespace update_gate
