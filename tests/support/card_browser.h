#pragma once

#include "localservice/local_service.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

// The member's browser in tests: handed the card page of the service's provider, it
// visits the local service's stand-in of that page (the same path and query on the
// general API), which registers the card. The visit runs on its own; its answer is
// dropped, and `visited` counts the visits that have ended, for a test to wait on
// before it asks the service what the visit changed.
class CardBrowser {
public:
    explicit CardBrowser(const LocalService& service) : _service(service) {}

    void visit(const QUrl& page)
    {
        QUrl local(_service.generalBase());
        local.setPath(page.path());
        local.setQuery(page.query());
        QNetworkReply* reply = _nam.get(QNetworkRequest(local));
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            ++_visited;
            reply->deleteLater();
        });
    }
    int visited() const { return _visited; }

private:
    const LocalService& _service;
    QNetworkAccessManager _nam;
    int _visited = 0;
};
