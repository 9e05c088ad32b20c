/*
 * Opens the settings screen above a page and gives it a lobby line that lasts for that one
 * opening. With a token, a flow object opens the line, reads the member record, and pushes a
 * screen whose member operations run over the same line. Each way out of the flow passes through
 * end(), which closes the line and settles the caller's promise. Without a token the screen is
 * pushed at once. A flag shared by all calls keeps two reads from overlapping.
 */
#include "ui/settings/open_settings_with_my_page.h"

#include "net/api/relogin_322.h"
#include "net/api/server_addresses.h"
#include "net/lobby/lobby_client.h"
#include "net/lobby/my_page_ops.h"
#include "ui/frame/kv_navigator.h"
#include "ui/settings/settings_screen.h"
#include "util/app/page_base.h"
#include "util/json/json.h"
#include "util/store/env_settings_global.h"

#include <QPointer>

namespace {

// Set while a call reads the member record.
bool memberDataLoading = false;

// A destroyed context counts as not shown. One inside a page follows that page's state; one
// outside a page only needs a navigator.
bool contextShown(const QPointer<QWidget>& context)
{
    if (!context)
        return false;
    const KvPage* page = KvPage::of(context);
    return page ? page->isShown() : KvNavigator::of(context) != nullptr;
}

// Pushes the screen above the context's page; none when there is no navigator.
std::optional<Pending<std::optional<GameEnvSettings>>> pushSettings(QWidget* context, SettingsScreen* screen)
{
    KvNavigator* navigator = KvNavigator::of(context);
    // The screen was made without a parent, so when no navigator takes it, it has to be deleted
    // here.
    if (!navigator) {
        delete screen;
        return std::nullopt;
    }
    return navigator->push(static_cast<KvPageOf<GameEnvSettings>*>(screen));
}

// One opening of the screen with its member line, from the line's opening to its close.
class MyPageLineFlow : public QObject {
public:
    MyPageLineFlow(QWidget* context, const std::optional<QString>& token, const QString& address)
        : _context(context), _token(token), _line(new LobbyClient(address, this))
    {
    }

    Pending<std::monostate> start()
    {
        memberDataLoading = true;
        const Pending<std::monostate> opened = _line->openForMember();
        // Only a failure already known here stops the flow; an opening still pending lets the read
        // go ahead. end() leaves the deletion to the event loop, so _done still exists for the
        // return.
        if (const Outcome<std::monostate>* o = opened.outcome(); o && !o->ok()) {
            end(o->failure());
            return _done.pending();
        }
        QPointer<LobbyClient> line(_line);
        relogin_322::kvStateWithRelogin<KvMemberInfo>(
            this, _token, [line](const std::optional<QString>& t) {
                return line ? line->memberInfo(t) : Pending<std::optional<KvMemberInfo>>::resolved(std::nullopt);
            },
            [line] { return line && line->takeNeedLogin(); })
            .onDone(this, [this](const Outcome<std::optional<KvMemberInfo>>& read) {
                // Cleared before the screen shows: the flag covers the read alone, not the time
                // the screen stays open.
                memberDataLoading = false;
                if (!read.ok()) {
                    end(read.failure());
                    return;
                }
                if (!contextShown(_context)) {
                    end(std::nullopt);
                    return;
                }
                showScreen(read.value());
            });
        return _done.pending();
    }

private:
    void showScreen(const std::optional<KvMemberInfo>& record)
    {
        const MyPageOps ops = my_page_ops::overLine(_line, _token, [this] { return !_closed; });
        const auto closed = pushSettings(_context, new SettingsScreen(gEnvSettings(), record, ops));
        if (!closed) {
            end(std::nullopt);
            return;
        }
        // The returned settings are dropped, since SettingsScreen::confirm() has already stored
        // them; only a failure is passed on.
        closed->onDone(this, [this](const Outcome<std::optional<GameEnvSettings>>& o) {
            end(o.ok() ? std::nullopt : std::optional<Failure>(o.failure()));
        });
    }

    // Closes the line (its errors ignored), then answers the caller.
    void end(const std::optional<Failure>& failure)
    {
        memberDataLoading = false;
        _closed = true;
        // The line is a child of this object, so the object must stay until the closing has
        // finished, whether that succeeds or fails.
        _line->close().onDone(this, [this](const Outcome<std::monostate>&) { deleteLater(); });
        if (failure)
            _done.reject(*failure);
        else
            _done.resolve({});
    }

    QPointer<QWidget> _context;
    std::optional<QString> _token;
    LobbyClient* _line;
    bool _closed = false;
    Promise<std::monostate> _done;
};

}  // namespace

QString myPageLobbyAddress()
{
    return server_addresses::defaultLobbyUrl(kvPageBase());
}

Pending<std::monostate> openSettingsWithMyPage(QWidget* context, const std::optional<QString>& token,
                                               const QString& lobbyAddress)
{
    if (token.value_or(QString()).isEmpty()) {
        const auto closed = pushSettings(context, new SettingsScreen(gEnvSettings(), std::nullopt));
        if (!closed)
            return Pending<std::monostate>::resolved({});
        // The navigator outlives the screen and the page under it.
        return closed->map(KvNavigator::of(context), [](const std::optional<GameEnvSettings>&) { return std::monostate(); });
    }
    // Checked after the branch without a token, which reads no record and so is not held back.
    if (memberDataLoading)
        return Pending<std::monostate>::resolved({});
    return (new MyPageLineFlow(context, token, lobbyAddress))->start();
}
