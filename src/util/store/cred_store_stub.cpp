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

// Takes a clear-text password of an older build out of the store, whatever becomes of
// it: it goes into the vault when one answers, else the member types it once more.
std::optional<QString> takeLegacyPassword()
{
    std::optional<QString> legacy = DesktopLocalStorage::value(kLegacyPasswordKey);
    if (legacy)
        DesktopLocalStorage::remove(kLegacyPasswordKey);
    return legacy;
}

}  // namespace

Pending<std::optional<KvCreds>> loadCreds()
{
    const std::optional<QString> legacy = takeLegacyPassword();
    const std::optional<QString> name = DesktopLocalStorage::value(kNameKey);
    if (!name || name->isEmpty())
        return Pending<std::optional<KvCreds>>::resolved(std::nullopt);
    auto* call = new VaultCall<std::optional<KvCreds>>;
    Pending<std::optional<KvCreds>> result = call->answer.pending();
    readVault().onDone(call, [call, name = *name, legacy](const Outcome<std::optional<QString>>& read) {
        if (read.ok() && read.value()) {
            call->finish(KvCreds{name, *read.value()});
            return;
        }
        // The name stays remembered whatever the vault does; the password field stays
        // empty when the vault has none to give.
        if (read.ok() && legacy)
            writeVault(*legacy);
        call->finish(KvCreds{name, legacy.value_or(QString())});
    });
    return result;
}

Pending<bool> saveCreds(const QString& name, const QString& password)
{
    DesktopLocalStorage::setValue(kNameKey, name);
    takeLegacyPassword();
    auto* call = new VaultCall<bool>;
    Pending<bool> result = call->answer.pending();
    writeVault(password).onDone(call, [call](const Outcome<std::monostate>& written) { call->finish(written.ok()); });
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
