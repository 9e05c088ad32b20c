#pragma once

#include "util/async/pending.h"

#include <QString>

#include <optional>

// The remembered login of the login screen: the member name in the local store under
// "kv_login_name", the password in the platform's protected storage (CredentialVault).
//
// A password is never kept in the clear. Older builds kept it under "kv_login_pw": such
// a password is taken out of the store at the first read or save, moved into the vault
// when one answers, and otherwise lost (the member types it once more). Without a keyring
// only the name is remembered.
struct KvCreds {
    QString name;
    QString password;

    friend bool operator==(const KvCreds&, const KvCreds&) = default;
};

namespace cred_store_stub {

// The pair whenever a non-empty name is stored; the password is empty when the vault
// holds none or cannot be read. Never fails.
Pending<std::optional<KvCreds>> loadCreds();
// Stores the name, and the password in the vault; true when the vault took the password.
// Never fails.
Pending<bool> saveCreds(const QString& name, const QString& password);
// Forgets the name, the old clear-text password and the vault's entry; true when the
// vault's entry is gone. Never fails.
Pending<bool> clearCreds();

}  // namespace cred_store_stub
