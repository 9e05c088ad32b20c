#pragma once

#include "util/store/credential_vault.h"

#include <QString>

// The credential vault on the system's keychain (the Secret Service or KWallet on Linux,
// the Credential Manager on Windows), through QtKeychain. Its insecure fallback stays
// off: where no keyring answers, every call fails and nothing is written anywhere.
class KeychainVault final : public CredentialVault {
public:
    // The program's one entry: service "KorVane", key "login_password".
    KeychainVault(const QString& service = QStringLiteral("KorVane"), const QString& key = QStringLiteral("login_password"));

    Pending<std::optional<QString>> readPassword() override;
    Pending<std::monostate> writePassword(const QString& password) override;
    Pending<std::monostate> removePassword() override;

private:
    QString _service;
    QString _key;
};
