#pragma once

#include "net/lobby/match_offer.h"
#include "ui/lobby/match_offer_dialog.h"
#include "ui/lobby/room_lobby_state.h"
#include "util/async/pending.h"

#include <QObject>
#include <QPointer>

#include <variant>

class RoomLobbyScreen;

// The lobby's match offers: one offer dialog at a time, over every page, and the offers
// that arrive meanwhile queued behind it in arrival order. When a dialog ends without a
// match the offer is declined (a challenge chain stops with it), a rest also declares the
// member away, and the member no longer seeks.
class LobbyOffers : public QObject {
    Q_OBJECT
public:
    LobbyOffers(RoomLobbyScreen& screen, RoomLobbyState& st);

    // An offer from the link.
    void onOffer(const MatchOffer& offer);
    // Closes the open dialog from outside (the match was made or called off): nothing is
    // declined. Nothing when no dialog is open.
    void closeOpen(OfferEnd end);
    // The lobby closes: the open dialog goes without a word to the server.
    void dispose();

    // The open offer dialog; null once it has closed.
    MatchOfferDialog* dialog() const { return _dialog && _dialog->isOpen() && !_dialog->closed() ? _dialog : nullptr; }

private:
    void _runOffer(const MatchOffer& offer);
    Pending<std::monostate> _showOffer(const MatchOffer& offer);
    void _applyEnd(const MatchOffer& offer, std::optional<OfferEnd> end);

    RoomLobbyScreen& _screen;
    RoomLobbyState& _st;
    QPointer<MatchOfferDialog> _dialog;
};
