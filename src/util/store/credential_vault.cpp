/*
 * Holds the program's current vault in one static pointer, null at first, which install() swaps
 * and installed() reads.
 */
#include "util/store/credential_vault.h"

#include <utility>

namespace credential_vault {
namespace {

CredentialVault*& installedVault()
{
    static CredentialVault* vault = nullptr;
    return vault;
}

}  // namespace

CredentialVault* install(CredentialVault* vault)
{
    return std::exchange(installedVault(), vault);
}

CredentialVault* installed()
{
    return installedVault();
}

}  // namespace credential_vault
