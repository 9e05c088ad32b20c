/*
 * Shows match offers one at a time and applies how each one ends. onOffer queues an offer while
 * _offerOpen is set; otherwise _runOffer shows it, _applyEnd tells the server the result, and then
 * the next queued offer starts. While a dialog is up, _offerClose and _offerGame in the shared
 * state let other parts of the lobby recognise and close it.
 */
#include "ui/lobby/lobby_offers.h"

#include "net/lobby/lobby_client.h"
#include "net/sound/announce_service.h"
#include "ui/frame/kv_navigator.h"
#include "ui/lobby/match_offer_dialog.h"
#include "ui/lobby/room_lobby_screen.h"
#include "util/rooms/korvane_rooms.h"

#include <utility>

LobbyOffers::LobbyOffers(RoomLobbyScreen& screen, RoomLobbyState& st) : QObject(&screen), _screen(screen), _st(st) {}

void LobbyOffers::onOffer(const MatchOffer& offer)
{
    if (_st._offerOpen) {
        _st._offerQueue.append(offer);
        return;
    }
    _runOffer(offer);
}

void LobbyOffers::_runOffer(const MatchOffer& offer)
{
    _st._offerOpen = true;
    _showOffer(offer).onDone(this, [this](const Outcome<std::monostate>&) {
        _st._offerOpen = false;
        if (!_screen.isShown() || _st._offerQueue.isEmpty())
            return;
        // The next offer opens right after this one's outcome has been applied.
        const MatchOffer next = _st._offerQueue.takeFirst();
        // Goes through onOffer again, not straight to _runOffer: if another offer opened before
        // this queued call runs, this one returns to the queue.
        QMetaObject::invokeMethod(this, [this, next] { onOffer(next); }, Qt::QueuedConnection);
    });
}

Pending<std::monostate> LobbyOffers::_showOffer(const MatchOffer& offer)
{
    _st._announce->announceSetting();
    auto* dialog = new MatchOfferDialog(offer, _st._lobby, korvane_rooms::kvRoomRated(_screen.roomId()));
    _dialog = dialog;
    _st._offerClose = [this](OfferEnd end) { closeOpen(end); };
    _st._offerGame = QString::number(offer.game);
    // Withdrawn as soon as closing begins, so a match arriving then does not try to close the same
    // dialog again.
    dialog->onClosing = [this] {
        _st._offerClose = nullptr;
        _st._offerGame.reset();
    };
    // Resolved only after _applyEnd, so the next offer cannot start before this one's decline and
    // state changes are done.
    Promise<std::monostate> applied;
    // Over every page: the member may be at a board when an offer comes.
    dialog->open(KvNavigator::of(&_screen))
        .onDone(this, [this, offer, applied](const Outcome<std::optional<OfferEnd>>& end) {
            _applyEnd(offer, end.ok() ? end.value() : std::nullopt);
            applied.resolve({});
        });
    return applied.pending();
}

void LobbyOffers::closeOpen(OfferEnd end)
{
    if (_dialog)
        _dialog->closeWith(end);
}

void LobbyOffers::_applyEnd(const MatchOffer& offer, std::optional<OfferEnd> end)
{
    _st._offerClose = nullptr;
    _st._offerGame.reset();
    // Dismissed with the lobby, or matched: nothing to send.
    if (!end || *end == OfferEnd::matched || !_screen.isShown() || !_st._lobby)
        return;
    _st._challengeQueue.clear();
    _st._lobby->decline(offer.oid);
    // The away state is sent only on a change; a member who is already away stays so without a
    // second message.
    if (*end == OfferEnd::rest && !_st._away) {
        _st._away = true;
        _st._lobby->setAway(true);
    }
    _st._seeking = false;
    _screen._showSubRow();
    _screen._showToolBar();
}

void LobbyOffers::dispose()
{
    // Emptied before the dialog goes, because its completion would otherwise find a queued offer
    // to open.
    _st._offerQueue.clear();
    if (_dialog)
        _dialog->dismiss();
}
