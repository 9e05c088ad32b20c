#pragma once

#include "net/api/http_call.h"
#include "util/async/pending.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <optional>

// A board of the community site that the member may post to.
struct KvCommunityBoard {
    QString key;   // sent back with a post
    QString name;  // shown to the member

    friend bool operator==(const KvCommunityBoard&, const KvCommunityBoard&) = default;
};

// What the post form offers: the boards in the server's order, whether the member may
// post now, and the server's reason (or the failure text) when not.
struct KvCommunityForm {
    QList<KvCommunityBoard> boards;
    bool canPost = false;
    std::optional<QString> error;
};

// The answer to a post: the server's message on success (with the new post's path,
// relative to the API address), else its error or the failure text.
struct KvCommunityPostResult {
    bool ok = false;
    QString message;
    std::optional<QString> url;
};

// Client of the community-board API, with the member's WebSocket token as bearer token.
// It never fails: whatever goes wrong reads as the failure text. The status code is not
// looked at; the reply's JSON object says what happened.
class KvCommunityClient : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kFormLimitMs = 15'000;
    static constexpr qint64 kPostLimitMs = 20'000;

    KvCommunityClient(const QString& baseUrl, const std::optional<QString>& token, QObject* parent = nullptr);

    // "投稿できませんでした。通信の具合をお確かめください。"
    static QString failureText();

    Pending<KvCommunityForm> form();
    Pending<KvCommunityPostResult> post(const QString& board, const QString& body, const QString& kifu,
                                       const QString& title);

private:
    http_call::Headers _headers() const;

    QString _baseUrl;
    std::optional<QString> _token;
    QNetworkAccessManager _nam;
};
