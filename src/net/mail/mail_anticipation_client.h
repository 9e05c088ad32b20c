#pragma once

#include "net/api/http_call.h"
#include "net/api/kv_relogin_gate.h"
#include "net/mail/mail_box_data.h"
#include "net/mail/mail_member.h"
#include "util/async/failure.h"
#include "util/async/pending.h"
#include "util/json/json_fwd.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

// The correspondence API's refusal: a Failure of kind mailApi whose text is already the
// member's text; its text form is "MailApi(status): text".
Failure MailApiException(int status, const QString& text);

// The one client of the correspondence-game API, one per login. Every call carries the
// bearer token; a 401 renews the token once through the client's own gate and repeats the
// call; a second 401 (or no way to renew) fails with the entry-expired text and halts
// re-login for the visit. Requests are limited to 60 s (a timeout failure).
class MailAnticipationClient : public QObject {
    Q_OBJECT
public:
    explicit MailAnticipationClient(const QString& baseUrl, QObject* parent = nullptr);

    QString baseUrl() const { return _baseUrl; }
    std::optional<QString> token() const { return _token; }
    const std::optional<MailMember>& member() const { return _member; }
    KvReloginGate& gate() { return _gate; }

    // Keeps the reply's token, the member and the credentials (in memory only) for
    // re-login. A refused login is never renewed.
    Pending<MailMember> login(const QString& loginId, const QString& password);
    // The kinds of game the member may use; ranking, friendly, free when none are given.
    Pending<QStringList> roomKinds(qint64 category);
    // Heartbeats; the reply is ignored.
    Pending<std::monostate> beat(qint64 gameId, qint64 colour);
    Pending<std::monostate> beatUser(const QString& user);
    // The member's inbox; `user` is the member's name in the correspondence service.
    Pending<MailBoxData> inboxData(const QString& user);

    // The transport of every operation: baseUrl + path (a path under "/api/mail/", with
    // its query already encoded), renewed once on 401.
    Pending<Json> _getJson(const QString& path);
    Pending<Json> _post(const QString& path, const Json& body);

private:
    http_call::Headers _h() const;
    Pending<Json> _getOnce(const QString& path);
    Pending<Json> _postOnce(const QString& path, const Json& body);
    static Outcome<Json> _decode(const http_call::Reply& reply);
    Pending<Json> _decoded(const Pending<http_call::Reply>& sent);
    Pending<Json> _retry401(const QString& path, const std::function<Pending<Json>()>& request);
    Pending<bool> _relogin(const std::optional<QString>& t0);
    void _reStop322();
    void _forgetCredentials();

    QString _baseUrl;
    std::optional<QString> _token;
    std::optional<MailMember> _member;
    std::optional<QString> _loginId;
    std::optional<QString> _password;
    KvReloginGate _gate;
    QNetworkAccessManager _nam;
};
