#pragma once

#include "util/async/pending.h"

#include <QString>

#include <optional>
#include <variant>

// The platform's protected storage for credentials, holding the one remembered login
// password of the program. The platform installs its vault at start-up; tests install
// one in memory. Every operation fails, writing nothing, when no keyring answers; a
// vault never falls back to a file in the clear.
class CredentialVault {
public:
    virtual ~CredentialVault() = default;

    // The stored password, or none when there is no entry; fails when the vault cannot
    // be asked.
    virtual Pending<std::optional<QString>> readPassword() = 0;
    // Stores the password in place of the former one.
    virtual Pending<std::monostate> writePassword(const QString& password) = 0;
    // Removes the entry; an entry that is not there counts as removed.
    virtual Pending<std::monostate> removePassword() = 0;
};

namespace credential_vault {

// Installs the vault (null removes it) and answers the one it replaces; the caller keeps
// ownership and removes it before it goes.
CredentialVault* install(CredentialVault* vault);

// The installed vault, or null: then every operation of the remembered login behaves
// as when no keyring answers.
CredentialVault* installed();

}  // namespace credential_vault
