/*
 * Keeps the one installed commit callback and runs it when a login succeeds; with none installed,
 * finishing does nothing.
 */
#include "util/app/autofill.h"

#include <utility>

namespace autofill {
namespace {

Committer& installedCommitter()
{
    static Committer committer;
    return committer;
}

}  // namespace

Committer setCommitter(Committer committer)
{
    return std::exchange(installedCommitter(), std::move(committer));
}

void finishAutofillContext()
{
    if (const Committer& commit = installedCommitter())
        commit();
}

}  // namespace autofill
