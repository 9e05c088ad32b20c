#pragma once

#include "util/async/pending.h"

#include <QString>

#include <optional>

// The remembered login of the login screen: the member name in the local store under
// "kv_login_name", the password in the platform's protected storage (CredentialVault).
//
// Older builds kept the password in the clear under "kv_login_pw". Such a password is
// still read when the vault has none, and it is moved into the vault: the key is removed
// once the vault holds the password (at the first read or save that reaches a keyring).
// Nothing new is ever written under that key. Without a keyring only the name is
// remembered.
struct KvCreds {
    QString name;
    QString password;

    friend bool operator==(const KvCreds&, const KvCreds&) = default;
};

namespace cred_store_stub {

// The pair when a non-empty name is stored and a password exists (it may be empty).
// Never fails.
Pending<std::optional<KvCreds>> loadCreds();
// Stores the name, and the password in the vault; true when the vault took the
// password. Never fails.
Pending<bool> saveCreds(const QString& name, const QString& password);
// Forgets the name, the old clear-text password and the vault's entry; true when the
// vault's entry is gone. Never fails.
Pending<bool> clearCreds();

}  // namespace cred_store_stub
