#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// What tests script on the anticipation check ("/api/mail/anticipation/check") beyond its
// rules, and the bodies it received as they came. Late answers and none at all are the
// fault script's, as for every path.
class MailCheckScript {
public:
    struct Refusal {
        int status = 409;
        QString reason;
    };

    // The next `times` checks are refused with this status and reason.
    void refuse(int status, const QString& reason, int times = 1);
    // Every body received, in order, byte for byte.
    const QList<QByteArray>& bodies() const { return _bodies; }

    // For the service's side.
    void record(const QByteArray& body) { _bodies.append(body); }
    std::optional<Refusal> take();

private:
    QList<Refusal> _refusals;
    QList<QByteArray> _bodies;
};
