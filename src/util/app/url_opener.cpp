/*
 * Checks an address, passes it to the installed launcher and reports whether it was opened.
 * gOpenUrl races that answer against a timer. A heap-allocated OpenRace holds the promise and the
 * timer until one side settles it, then deletes itself.
 */
#include "util/app/url_opener.h"

#include "util/async/clock.h"

namespace {

BrowserLauncher& installedLauncher()
{
    static BrowserLauncher launcher;
    return launcher;
}

// Settles one opening: the launcher's answer or the time limit, whichever comes first.
class OpenRace : public QObject {
public:
    Promise<bool> answer;
    Timer limit;

    void settle(bool opened)
    {
        answer.resolve(opened);
        limit.cancel();
        // Deletion is deferred because settle runs inside a callback that has this object as its
        // context.
        deleteLater();
    }
};

}  // namespace

BrowserLauncher setBrowserLauncher(BrowserLauncher launcher)
{
    return std::exchange(installedLauncher(), std::move(launcher));
}

bool kvOpensInBrowser(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("mailto"))
        return !url.path().trimmed().isEmpty();
    return false;
}

Pending<bool> kvOpenUrlByBrowser(const QUrl& url)
{
    if (!kvOpensInBrowser(url))
        return Pending<bool>::resolved(false);
    // A copy, so the running launcher survives being replaced during its own call.
    const BrowserLauncher launcher = installedLauncher();
    if (!launcher)
        return Pending<bool>::failed(Failure::transport(QStringLiteral("no browser launcher")));
    return launcher(url);
}

Pending<bool> gOpenUrl(const QUrl& url)
{
    Pending<bool> launched = kvOpenUrlByBrowser(url);
    auto* race = new OpenRace;
    Pending<bool> result = race->answer.pending();
    // Set before onDone, so that an answer settling the race finds the limit in place to cancel.
    race->limit = Clock::current().singleShot(kvOpenUrlLimitMs, race, [race] { race->settle(false); });
    launched.onDone(race, [race](const Outcome<bool>& outcome) { race->settle(outcome.ok() && outcome.value()); });
    return result;
}
