#pragma once

#include "net/api/declare_rank_323.h"
#include "util/async/pending.h"

#include <QList>
#include <QString>

#include <optional>

class QWidget;

// The dialog by which a member declares the usual playing strength once, before entering
// any room, over a short lobby line of its own.
namespace declare_rank_dialog_323 {

// Shows the choices over the page of `context` and sends the chosen one with the
// member's WebSocket token; neither a tap outside nor the back key closes it. True when
// a rank was declared (or had been before); false when the member went back to the
// login, and at once, showing nothing, without a token or without choices.
Pending<bool> askDeclareRankViaLobby(QWidget* context, const QList<KvRankChoice>& choices, const QString& lobbyUrl,
                                     const std::optional<QString>& token);

}  // namespace declare_rank_dialog_323
