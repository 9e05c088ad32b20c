/*
 * Runs one QtKeychain job per call and turns its finished signal into the answer of a promise.
 * keychainJob prepares each job alike; the calling method connects its handler, starts the job and
 * returns the pending answer without waiting. Errors are rejected as transport failures, except a
 * missing entry when reading or removing.
 */
#include "platform/keychain_vault.h"

#include <qt6keychain/keychain.h>

namespace {

// A job that deletes itself when done and never falls back to a file in the clear.
template <class Job>
Job* keychainJob(const QString& service, const QString& key)
{
    auto* job = new Job(service);
    // The job goes away after its finished signal, so the handlers below read its error and text
    // while that signal runs.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

Failure keychainFailure(const QKeychain::Job* job)
{
    return Failure::transport(QStringLiteral("keychain: ") + job->errorString());
}

}  // namespace

KeychainVault::KeychainVault(const QString& service, const QString& key) : _service(service), _key(key) {}

Pending<std::optional<QString>> KeychainVault::readPassword()
{
    Promise<std::optional<QString>> answer;
    auto* job = keychainJob<QKeychain::ReadPasswordJob>(_service, _key);
    QObject::connect(job, &QKeychain::Job::finished, job, [answer, job] {
        if (job->error() == QKeychain::NoError)
            answer.resolve(job->textData());
        else if (job->error() == QKeychain::EntryNotFound)
            answer.resolve(std::nullopt);
        else
            answer.reject(keychainFailure(job));
    });
    // Started only after the handler is connected, so that no result can be missed.
    job->start();
    return answer.pending();
}

Pending<std::monostate> KeychainVault::writePassword(const QString& password)
{
    Promise<std::monostate> answer;
    auto* job = keychainJob<QKeychain::WritePasswordJob>(_service, _key);
    job->setTextData(password);
    QObject::connect(job, &QKeychain::Job::finished, job, [answer, job] {
        if (job->error() == QKeychain::NoError)
            answer.resolve({});
        else
            answer.reject(keychainFailure(job));
    });
    job->start();
    return answer.pending();
}

Pending<std::monostate> KeychainVault::removePassword()
{
    Promise<std::monostate> answer;
    auto* job = keychainJob<QKeychain::DeletePasswordJob>(_service, _key);
    QObject::connect(job, &QKeychain::Job::finished, job, [answer, job] {
        // Nothing to delete is the state the caller wanted, so a missing entry counts as success.
        if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound)
            answer.resolve({});
        else
            answer.reject(keychainFailure(job));
    });
    job->start();
    return answer.pending();
}
