#pragma once

#include "net/api/kv_relogin.h"

class ApiClient;

// How the login flow lets the re-login gates renew an expired WebSocket token: a fresh
// login with the visit's credentials on the client of that login.
namespace login_renewal {

// Logs in again through `api` and completes with the answer's WebSocket token (none when
// the answer has none). Fails as ApiClient::login fails, and with a transport failure
// once the client is gone.
KvRelogin::Renew renewThrough(ApiClient* api);

}  // namespace login_renewal
