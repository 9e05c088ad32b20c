#pragma once

#include <QString>

// Why an asynchronous operation did not produce its value. The user never reads these
// fields directly: the network error texts word every kind.
struct Failure {
    enum class Kind {
        transport,       // no connection, refused, reset, the producer went away
        timeout,         // no answer within the time limit
        decode,          // an answer that could not be read
        api,             // the general API answered with an HTTP failure {status, text}
        mailApi,         // the correspondence API refused {status, text}
        reloginRefused,  // a token renewal was refused by the server
    };

    Kind kind = Kind::transport;
    int status = 0;  // HTTP status for api and mailApi
    QString text;    // the user text for api and mailApi, a technical detail otherwise

    static Failure transport(const QString& detail = {}) { return {Kind::transport, 0, detail}; }
    static Failure timeout() { return {Kind::timeout, 0, {}}; }
    static Failure decode(const QString& detail = {}) { return {Kind::decode, 0, detail}; }
    static Failure api(int status, const QString& text) { return {Kind::api, status, text}; }
    static Failure mailApi(int status, const QString& text) { return {Kind::mailApi, status, text}; }
    static Failure reloginRefused() { return {Kind::reloginRefused, 0, {}}; }

    // "API(401): …" and "MailApi(401): …" for the API kinds; a short technical form else.
    QString toString() const;

    friend bool operator==(const Failure&, const Failure&) = default;
};
