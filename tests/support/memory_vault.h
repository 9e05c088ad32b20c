#pragma once

#include "util/store/credential_vault.h"

#include <QString>

#include <optional>

// A credential vault in memory, installed while it lives, so that tests never reach the
// system's keychain. Without a keyring (`available` false) every call fails, as the real
// vault does then.
class MemoryVault final : public CredentialVault {
public:
    MemoryVault() : _previous(credential_vault::install(this)) {}
    ~MemoryVault() override { credential_vault::install(_previous); }
    MemoryVault(const MemoryVault&) = delete;
    MemoryVault& operator=(const MemoryVault&) = delete;

    std::optional<QString> password;
    bool available = true;
    int writes = 0;

    Pending<std::optional<QString>> readPassword() override
    {
        if (!available)
            return Pending<std::optional<QString>>::failed(Failure::transport(QStringLiteral("no keyring")));
        return Pending<std::optional<QString>>::resolved(password);
    }
    Pending<std::monostate> writePassword(const QString& text) override
    {
        if (!available)
            return Pending<std::monostate>::failed(Failure::transport(QStringLiteral("no keyring")));
        ++writes;
        password = text;
        return Pending<std::monostate>::resolved({});
    }
    Pending<std::monostate> removePassword() override
    {
        if (!available)
            return Pending<std::monostate>::failed(Failure::transport(QStringLiteral("no keyring")));
        password.reset();
        return Pending<std::monostate>::resolved({});
    }

private:
    CredentialVault* _previous;
};
