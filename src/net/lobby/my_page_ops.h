#pragma once

#include "net/lobby/kv_fee_credit.h"
#include "net/lobby/kv_withdraw.h"
#include "util/async/pending.h"
#include "util/json/json_fwd.h"

#include <QString>

#include <functional>
#include <optional>

class LobbyClient;

// The member operations of the settings screen's member page. Each one is one member
// request of the lobby link; an answer map has "ok" (true on success) and, on failure,
// "error" with the service's text; nothing means the line gave no answer in time. An
// operation left empty hides its section of the page.
struct MyPageOps {
    std::function<Pending<std::optional<Json>>(qint64 slot, const QString& id, const QString& nickname)> onChangeNames;
    std::function<Pending<std::optional<Json>>(const QString& current, const QString& next)> onChangePassword;
    std::function<Pending<std::optional<KvFeeCredit>>()> onFeePayState;
    std::function<Pending<std::optional<Json>>()> onFeePayPage;
    std::function<Pending<std::optional<Json>>()> onFeePayRemove;
    std::function<Pending<std::optional<KvWithdraw>>()> onWithdrawState;
    std::function<Pending<std::optional<Json>>(const QString& password, const QString& reason)> onWithdrawApply;
    std::function<Pending<std::optional<Json>>()> onWithdrawCancel;
};

namespace my_page_ops {

// The eight operations over `line` with the member's WebSocket token, each through the
// re-login wrappers (a need-login answer renews the token once and repeats the request).
// Once `usable` answers false, or the line is gone, each completes at once with nothing.
// A password change the service took also becomes the password of the visit's re-login.
MyPageOps overLine(LobbyClient* line, const std::optional<QString>& token, std::function<bool()> usable = {});

}  // namespace my_page_ops
