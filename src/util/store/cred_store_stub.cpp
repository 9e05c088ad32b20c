#include "util/store/cred_store_stub.h"

#include "util/store/credential_vault.h"
#include "util/store/desktop_local_storage.h"

#include <QObject>

namespace cred_store_stub {
namespace {

const QString kNameKey = QStringLiteral("kv_login_name");
const QString kLegacyPasswordKey = QStringLiteral("kv_login_pw");

// The context of one call into the vault; it goes once the call has answered.
template <class T>
class VaultCall : public QObject {
public:
    Promise<T> answer;

    void finish(T value)
    {
        answer.resolve(std::move(value));
        deleteLater();
    }
};

Pending<std::optional<QString>> readVault()
{
    CredentialVault* vault = credential_vault::installed();
    return vault ? vault->readPassword()
                 : Pending<std::optional<QString>>::failed(Failure::transport(QStringLiteral("no vault")));
}

Pending<std::monostate> writeVault(const QString& password)
{
    CredentialVault* vault = credential_vault::installed();
    return vault ? vault->writePassword(password)
                 : Pending<std::monostate>::failed(Failure::transport(QStringLiteral("no vault")));
}

Pending<std::monostate> removeFromVault()
{
    CredentialVault* vault = credential_vault::installed();
    return vault ? vault->removePassword()
                 : Pending<std::monostate>::failed(Failure::transport(QStringLiteral("no vault")));
}

// Moves a clear-text password into the vault; the key goes only once the vault has it.
void moveLegacyPassword(const QString& password)
{
    auto* call = new VaultCall<bool>;
    writeVault(password).onDone(call, [call](const Outcome<std::monostate>& written) {
        if (written.ok())
            DesktopLocalStorage::remove(kLegacyPasswordKey);
        call->finish(written.ok());
    });
}

}  // namespace

Pending<std::optional<KvCreds>> loadCreds()
{
    const std::optional<QString> name = DesktopLocalStorage::value(kNameKey);
    if (!name || name->isEmpty())
        return Pending<std::optional<KvCreds>>::resolved(std::nullopt);
    auto* call = new VaultCall<std::optional<KvCreds>>;
    Pending<std::optional<KvCreds>> result = call->answer.pending();
    readVault().onDone(call, [call, name = *name](const Outcome<std::optional<QString>>& read) {
        if (read.ok() && read.value()) {
            // The vault holds the password: an old clear-text copy is only a leak.
            DesktopLocalStorage::remove(kLegacyPasswordKey);
            call->finish(KvCreds{name, *read.value()});
            return;
        }
        const std::optional<QString> legacy = DesktopLocalStorage::value(kLegacyPasswordKey);
        if (!legacy) {
            call->finish(std::nullopt);
            return;
        }
        // Without a keyring (the read failed) the write would fail too: the key stays.
        if (read.ok())
            moveLegacyPassword(*legacy);
        call->finish(KvCreds{name, *legacy});
    });
    return result;
}

Pending<bool> saveCreds(const QString& name, const QString& password)
{
    DesktopLocalStorage::setValue(kNameKey, name);
    auto* call = new VaultCall<bool>;
    Pending<bool> result = call->answer.pending();
    writeVault(password).onDone(call, [call](const Outcome<std::monostate>& written) {
        if (written.ok())
            DesktopLocalStorage::remove(kLegacyPasswordKey);
        call->finish(written.ok());
    });
    return result;
}

Pending<bool> clearCreds()
{
    DesktopLocalStorage::remove(kNameKey);
    DesktopLocalStorage::remove(kLegacyPasswordKey);
    auto* call = new VaultCall<bool>;
    Pending<bool> result = call->answer.pending();
    removeFromVault().onDone(call, [call](const Outcome<std::monostate>& removed) { call->finish(removed.ok()); });
    return result;
}

}  // namespace cred_store_stub
