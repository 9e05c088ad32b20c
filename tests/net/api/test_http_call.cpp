#include "localservice/local_service.h"
#include "net/ai/kv_ai_client.h"
#include "net/api/api_client.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/api/http_call.h"
#include "support/await_outcome.h"
#include "support/hostile_peer.h"
#include "support/raw_http_peer.h"
#include "support/test_registry.h"
#include "support/texts.h"
#include "support/yardstick.h"
#include "util/ai/kv_ai_game_ref.h"
#include "util/async/manual_clock.h"
#include "util/text/net_error_text_322.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <malloc.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

namespace {

// A body of the reply bound's size, with its length, answered at once: the yardstick of a
// body that never ends.
RawHttpPeer::Answer plainBodyOfTheBound()
{
    const qint64 bytes = http_call::kMaxReplyBytes - 1024;
    return {"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(bytes),
            "{\"name\":\"", bytes - 9};
}

// A login body of the service, for answers that must read as a login.
const QByteArray kLoginAnswer = R"({"name":"taro","token":"t"})";

// The largest size the system lets a socket buffer of `file` grow to (its third figure).
qint64 socketBufferAtMost(const char* file)
{
    QFile f(QString::fromLatin1(file));
    const QList<QByteArray> figures = f.open(QIODevice::ReadOnly) ? f.readAll().simplified().split(' ') : QList<QByteArray>();
    return figures.size() == 3 ? figures[2].toLongLong() : qint64(32) << 20;
}

// The most of a body the client may hold once it has stopped reading at the bound: what
// it took, the reply's buffer and Qt's network thread's own (each a little more than the
// bound).
constexpr qint64 kHeldAtTheBoundAtMost =
    http_call::kMaxReplyBytes + 2 * (http_call::kMaxReplyBytes + (qint64(1) << 20));

// How much of a body a server may manage to send once the client has stopped reading at
// the bound: what the client may hold, and what the system's buffers hold on both sides.
// The receiving one grows with the pace of the line up to the system's maximum, which
// differs from machine to machine (4 to 32 MB or more), so it is read from the system.
qint64 sentAfterTheBoundAtMost()
{
    return kHeldAtTheBoundAtMost + socketBufferAtMost("/proc/sys/net/ipv4/tcp_rmem")
        + socketBufferAtMost("/proc/sys/net/ipv4/tcp_wmem") + (qint64(1) << 20);
}

// Whether the server sent no more than the client may hold at the bound; the figures go to
// the log on failure.
bool sentNoMoreThanTheBound(qint64 sent, QByteArray* figures)
{
    *figures = QByteArray::number(sent) + " bytes sent, at most " + QByteArray::number(sentAfterTheBoundAtMost());
    return sent <= sentAfterTheBoundAtMost();
}

}  // namespace

class TestHttpCall : public QObject {
    Q_OBJECT
private slots:
    void utf8Body_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("utf8");
        const QByteArray game = QStringLiteral("対局").toUtf8();
        QTest::newRow("no content type") << QByteArray() << game << game;
        QTest::newRow("json without charset") << QByteArray("application/json") << game << game;
        QTest::newRow("utf-8 named") << QByteArray("application/json; charset=UTF-8") << game << game;
        QTest::newRow("latin-1") << QByteArray("application/json; charset=ISO-8859-1") << QByteArray("\xe9")
                                 << QByteArray("\xc3\xa9");
        QTest::newRow("quoted shift_jis") << QByteArray("text/plain;charset=\"Shift_JIS\"")
                                          << QByteArray("\x91\xce\x8b\xc7") << game;
        QTest::newRow("unknown charset") << QByteArray("application/json; charset=x-none") << game << game;
    }
    void utf8Body()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, utf8);
        QCOMPARE(http_call::utf8Body({200, body, contentType}), utf8);
    }

    void repliesWhateverTheStatus()
    {
        ManualClock clock;
        LocalService service;
        QVERIFY(service.listen(QHostAddress::LocalHost, 0, 0));
        service.faults().script(kLogin, Fault::answerWith(418, "teapot", "text/plain; charset=utf-8"), -1);
        QNetworkAccessManager nam;
        for (int i = 0; i < 2; ++i) {
            AWAIT_VALUE(reply, http_call::post(nam, QUrl(service.generalBase() + kLogin), {{"X-Probe", "1"}}, "{}", 1000));
            QCOMPARE(reply.status, 418);
            QCOMPARE(reply.body, QByteArray("teapot"));
            QCOMPARE(reply.contentType, QByteArray("text/plain; charset=utf-8"));
        }
        QCOMPARE(service.faults().last(kLogin)->header("X-Probe"), QByteArray("1"));
    }

    // The service may still answer after the client gave up and went: it must not write
    // to the gone connection.
    void lateAnswerAfterTheClientLeft()
    {
        ManualClock clock;
        LocalService service;
        QVERIFY(service.listen(QHostAddress::LocalHost, 0, 0));
        service.faults().script(kLogin, Fault::late(20'000));
        auto nam = std::make_unique<QNetworkAccessManager>();
        const Pending<http_call::Reply> call =
            http_call::post(*nam, QUrl(service.generalBase() + kLogin), {}, R"({"name":"a","password":"b"})", 10'000);
        QTRY_COMPARE(service.faults().count(kLogin), 1);
        clock.advance(10'000);
        AWAIT_FAILURE(failure, call);
        QCOMPARE(failure.kind, Failure::Kind::timeout);
        nam.reset();
        QTest::qWait(50);  // lets the service see the connection close
        clock.advance(10'000);
        QCOMPARE(clock.pendingTimers(), 0);
    }

    // A client that goes with its requests in flight (a screen left before its answers):
    // each request fails at once, and its time limit goes with it.
    void requestsFailWhenTheirManagerGoes()
    {
        ManualClock clock;
        LocalService service;
        QVERIFY(service.listen(QHostAddress::LocalHost, 0, 0));
        service.faults().script(kLogin, Fault::never(), -1);
        auto nam = std::make_unique<QNetworkAccessManager>();
        const QUrl url(service.generalBase() + kLogin);
        const Pending<http_call::Reply> first = http_call::post(*nam, url, {}, "{}", 10'000);
        const Pending<http_call::Reply> second = http_call::post(*nam, url, {}, "{}", 10'000);
        QTRY_COMPARE(service.faults().count(kLogin), 2);
        QCOMPARE(clock.pendingTimers(), 2);
        nam.reset();
        AWAIT_FAILURE(firstFailure, first);
        QCOMPARE(firstFailure.kind, Failure::Kind::transport);
        AWAIT_FAILURE(secondFailure, second);
        QCOMPARE(secondFailure.kind, Failure::Kind::transport);
        QCOMPARE(clock.pendingTimers(), 0);
    }

    // A redirect elsewhere would carry the bearer token, and on 307 and 308 the login
    // body with the password, to another host: it is not followed, and the request fails
    // as a failure of the line.
    void crossOriginRedirectIsNotFollowed_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("target");  // "other host", "other port" or "other scheme"
        for (const int status : {301, 302, 303, 305, 307, 308}) {
            for (const char* method : {"POST", "GET"})
                QTest::addRow("%d %s to another host", status, method) << status << QByteArray(method) << "other host";
        }
        QTest::newRow("307 to another port") << 307 << QByteArray("POST") << "other port";
        QTest::newRow("308 to https on the same host and port") << 308 << QByteArray("POST") << "other scheme";
    }
    void crossOriginRedirectIsNotFollowed()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, method);
        QFETCH(QString, target);
        ManualClock clock;
        RawHttpPeer elsewhere([](const RawHttpPeer::Request&) { return RawHttpPeer::Answer::json(200, kLoginAnswer); });
        RawHttpPeer sameHost([](const RawHttpPeer::Request&) { return RawHttpPeer::Answer::json(200, kLoginAnswer); });
        QVERIFY2(elsewhere.listen(QHostAddress(QStringLiteral("127.0.0.2"))), "127.0.0.2 is a loopback address here");
        QVERIFY(sameHost.listen(QHostAddress::LocalHost));
        QByteArray location = elsewhere.base() + kLogin.toLatin1();
        if (target == u"other port")
            location = sameHost.base() + kLogin.toLatin1();
        RawHttpPeer api([&location, status](const RawHttpPeer::Request&) {
            return RawHttpPeer::Answer::redirect(status, location);
        });
        QVERIFY(api.listen(QHostAddress::LocalHost));
        if (target == u"other scheme")
            location = "https" + api.base().mid(4) + kLogin.toLatin1();

        QNetworkAccessManager nam;
        const QUrl url(QString::fromLatin1(api.base()) + kLogin);
        const http_call::Headers headers{{"Authorization", "Bearer secret"}};
        const Pending<http_call::Reply> call = method == "POST"
            ? http_call::post(nam, url, headers, R"({"name":"taro","password":"pw"})", 1000)
            : http_call::get(nam, url, headers, 1000);
        AWAIT_FAILURE(failure, call);
        QCOMPARE(failure.kind, Failure::Kind::transport);
        QCOMPARE(api.requests().size(), 1);
        QCOMPARE(elsewhere.requests().size(), 0);
        QCOMPARE(sameHost.requests().size(), 0);
    }

    // An origin is its scheme, host and port, a port left out being the scheme's own.
    void sameOrigin_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("same");
        QTest::newRow("http, port 80 named") << "http://korvane.test/x" << "http://korvane.test:80/y" << true;
        QTest::newRow("http, port 80 left out") << "http://korvane.test:80/x" << "http://korvane.test/y" << true;
        QTest::newRow("https, port 443 named") << "https://korvane.test/x" << "https://korvane.test:443/y" << true;
        QTest::newRow("https, port 443 left out") << "https://korvane.test:443/x" << "https://korvane.test/y" << true;
        QTest::newRow("host in capitals") << "https://korvane.test/x" << "https://KORVANE.test/y" << true;
        QTest::newRow("http to 443") << "http://korvane.test/x" << "http://korvane.test:443/y" << false;
        QTest::newRow("https to 80") << "https://korvane.test/x" << "https://korvane.test:80/y" << false;
        QTest::newRow("http to https") << "http://korvane.test/x" << "https://korvane.test/y" << false;
        QTest::newRow("another port") << "http://korvane.test:8080/x" << "http://korvane.test/y" << false;
        QTest::newRow("another host") << "https://korvane.test/x" << "https://korvane.test.example/y" << false;
    }
    void sameOrigin()
    {
        QFETCH(QString, from);
        QFETCH(QString, target);
        QFETCH(bool, same);
        QCOMPARE(http_call::sameOrigin(QUrl(from), QUrl(target)), same);
    }

    // A redirect that names the scheme's own port where the request left it out, or the
    // other way round, stays on the same server and is followed. The requests go through a
    // proxy on the loopback, so that the addresses can keep port 80.
    void defaultPortRedirectIsFollowed_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<bool>("followed");
        QTest::newRow("to :80") << QByteArray("http://korvane.test/api/mobile/login")
                                << QByteArray("http://korvane.test:80/api/mobile/login2") << true;
        QTest::newRow("from :80") << QByteArray("http://korvane.test:80/api/mobile/login")
                                  << QByteArray("http://korvane.test/api/mobile/login2") << true;
        QTest::newRow("to :81") << QByteArray("http://korvane.test/api/mobile/login")
                                << QByteArray("http://korvane.test:81/api/mobile/login2") << false;
    }
    void defaultPortRedirectIsFollowed()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, location);
        QFETCH(bool, followed);
        ManualClock clock;
        RawHttpPeer proxy([&location](const RawHttpPeer::Request& request) {
            if (request.line().contains("/api/mobile/login2 "))
                return RawHttpPeer::Answer::json(200, kLoginAnswer);
            return RawHttpPeer::Answer::redirect(307, location);
        });
        QVERIFY(proxy.listen(QHostAddress::LocalHost));
        QNetworkAccessManager nam;
        nam.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"),
                                   quint16(QUrl(QString::fromLatin1(proxy.base())).port())));
        const http_call::Headers headers{{"Content-Type", "application/json"}, {"Authorization", "Bearer secret"}};
        const Pending<http_call::Reply> call =
            http_call::post(nam, QUrl(QString::fromLatin1(from)), headers, R"({"name":"taro"})", 1000);
        if (followed) {
            AWAIT_VALUE(reply, call);
            QCOMPARE(reply.body, kLoginAnswer);
            QCOMPARE(proxy.requests().size(), 2);
            QVERIFY2(proxy.requests().last().line().startsWith("POST http://korvane.test"), proxy.requests().last().line());
        } else {
            AWAIT_FAILURE(failure, call);
            QCOMPARE(failure.kind, Failure::Kind::transport);
            QCOMPARE(proxy.requests().size(), 1);
        }
    }

    // A redirect within the same scheme, host and port is followed as Qt's own following
    // did: 307 and 308 keep the method and the body, the others turn into a GET without
    // body or Content-Type, the other headers go along, and the redirect's own body is not
    // the answer. Each request goes out once.
    void sameOriginRedirectIsFollowed_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("location");  // "base" stands for the peer's own address
        QTest::addColumn<QByteArray>("ownBody");   // the redirect's own body
        for (const int status : {301, 302, 303, 305, 307, 308}) {
            QTest::addRow("%d GET to a path", status) << status << QByteArray("GET") << QByteArray("/api/mobile/login2")
                                                      << QByteArray();
            QTest::addRow("%d POST to the full address", status)
                << status << QByteArray("POST") << QByteArray("base/api/mobile/login2") << QByteArray();
        }
        QTest::newRow("302 GET with a body of its own") << 302 << QByteArray("GET") << QByteArray("/api/mobile/login2")
                                                        << QByteArray("<html>moved</html>");
        QTest::newRow("307 POST with a body of its own") << 307 << QByteArray("POST") << QByteArray("/api/mobile/login2")
                                                         << QByteArray("<html>moved</html>");
    }
    void sameOriginRedirectIsFollowed()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, location);
        QFETCH(QByteArray, ownBody);
        ManualClock clock;
        QByteArray target;
        RawHttpPeer api([&](const RawHttpPeer::Request& request) {
            if (request.line().contains(" /api/mobile/login2 "))
                return RawHttpPeer::Answer::json(200, kLoginAnswer);
            RawHttpPeer::Answer answer = RawHttpPeer::Answer::redirect(status, target);
            answer.head.replace("Content-Length: 0", "Content-Length: " + QByteArray::number(ownBody.size()));
            answer.body = ownBody;
            return answer;
        });
        QVERIFY(api.listen(QHostAddress::LocalHost));
        target = location.replace("base", api.base());

        QNetworkAccessManager nam;
        const QUrl url(QString::fromLatin1(api.base()) + kLogin);
        const http_call::Headers headers{{"Content-Type", "application/json"}, {"Authorization", "Bearer secret"}};
        const QByteArray body = R"({"name":"taro"})";
        AWAIT_VALUE(reply, method == "POST" ? http_call::post(nam, url, headers, body, 1000)
                                            : http_call::get(nam, url, headers, 1000));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, kLoginAnswer);
        QCOMPARE(api.requests().size(), 2);
        QVERIFY(api.requests().first().line().startsWith(method + ' ' + kLogin.toLatin1() + ' '));
        const RawHttpPeer::Request& followed = api.requests().last();
        const bool keepsMethod = status == 307 || status == 308;
        const QByteArray followedMethod = keepsMethod ? method : QByteArray("GET");
        QVERIFY2(followed.line().startsWith(followedMethod + " /api/mobile/login2 "), followed.line());
        QVERIFY(followed.head.contains("Authorization: Bearer secret"));
        QCOMPARE(followed.head.contains("Content-Type: application/json"), followedMethod == "POST");
        QCOMPARE(followed.body, followedMethod == "POST" ? body : QByteArray());
    }

    // A redirect without an address to follow (none, or not a web address) is the answer
    // itself, as it was when Qt followed redirects.
    void redirectWithoutATargetIsTheAnswer_data()
    {
        QTest::addColumn<QByteArray>("location");  // empty: no Location header
        QTest::newRow("no Location") << QByteArray();
        QTest::newRow("another protocol") << QByteArray("ftp://127.0.0.1/api/mobile/login2");
        QTest::newRow("not an address") << QByteArray("http://[::1/api");
    }
    void redirectWithoutATargetIsTheAnswer()
    {
        QFETCH(QByteArray, location);
        ManualClock clock;
        RawHttpPeer api([&](const RawHttpPeer::Request&) {
            if (location.isEmpty())
                return RawHttpPeer::Answer{"HTTP/1.1 302 Moved\r\nContent-Length: 2", "{}"};
            return RawHttpPeer::Answer::redirect(302, location);
        });
        QVERIFY(api.listen(QHostAddress::LocalHost));
        QNetworkAccessManager nam;
        AWAIT_VALUE(reply, http_call::get(nam, QUrl(QString::fromLatin1(api.base()) + kLogin), {}, 1000));
        QCOMPARE(reply.status, 302);
        QCOMPARE(api.requests().size(), 1);
    }

    // Redirects are followed up to a small number of hops; one more fails the request as a
    // failure of the line, and a loop ends so.
    void redirectsUpToTheLimit_data()
    {
        QTest::addColumn<int>("hops");
        QTest::newRow("at the limit") << http_call::kMaxRedirects;
        QTest::newRow("one past the limit") << http_call::kMaxRedirects + 1;
        QTest::newRow("a loop") << -1;
    }
    void redirectsUpToTheLimit()
    {
        QFETCH(int, hops);
        ManualClock clock;
        RawHttpPeer api([&](const RawHttpPeer::Request&) {
            const int hop = int(api.requests().size());
            if (hops >= 0 && hop > hops)
                return RawHttpPeer::Answer::json(200, kLoginAnswer);
            return RawHttpPeer::Answer::redirect(307, hops < 0 ? kLogin.toLatin1() : "/hop" + QByteArray::number(hop));
        });
        QVERIFY(api.listen(QHostAddress::LocalHost));
        QNetworkAccessManager nam;
        const Pending<http_call::Reply> call =
            http_call::post(nam, QUrl(QString::fromLatin1(api.base()) + kLogin), {}, R"({"name":"taro"})", 1000);
        const auto outcome = awaitOutcome(call);
        QVERIFY(outcome.has_value());
        if (hops == http_call::kMaxRedirects) {
            QVERIFY2(outcome->ok(), outcome->ok() ? "" : qPrintable(outcome->failure().toString()));
            QCOMPARE(outcome->value().body, kLoginAnswer);
        } else {
            QVERIFY(!outcome->ok());
            QCOMPARE(outcome->failure(), Failure::transport(QStringLiteral("Too many redirects")));
        }
        QCOMPARE(api.requests().size(), http_call::kMaxRedirects + 1);
        QCOMPARE(clock.pendingTimers(), 0);
    }

    // The time limit is the whole request's, however many hops it takes: a hop late in it
    // gets what is left, not a limit of its own.
    void timeLimitRunsAcrossRedirects()
    {
        ManualClock clock;
        RawHttpPeer api([](const RawHttpPeer::Request& request) {
            if (request.line().contains(" /api/mobile/login2 "))  // a body that never comes whole
                return RawHttpPeer::Answer{"HTTP/1.1 200 OK\r\nContent-Length: 100", "{"};
            return RawHttpPeer::Answer::redirect(307, "/api/mobile/login2");
        });
        QVERIFY(api.listen(QHostAddress::LocalHost));
        QNetworkAccessManager nam;
        const Pending<http_call::Reply> call =
            http_call::get(nam, QUrl(QString::fromLatin1(api.base()) + kLogin), {}, 10'000);
        std::optional<Outcome<http_call::Reply>> outcome;
        QObject context;
        call.onDone(&context, [&outcome](const Outcome<http_call::Reply>& o) { outcome = o; });
        // Six seconds pass before the first answer is read, so the redirect comes late.
        clock.advance(6'000);
        QTRY_COMPARE(api.requests().size(), 2);
        QVERIFY(!outcome);
        clock.advance(4'000);
        QTRY_VERIFY(outcome.has_value());
        QVERIFY(!outcome->ok());
        QCOMPARE(outcome->failure().kind, Failure::Kind::timeout);
        QCOMPARE(clock.pendingTimers(), 0);
    }

    // A reply beyond the bound fails the request, and the client reads no further: the
    // server manages to send little more than the bound of a far larger body, whether
    // the body announces its length or runs until the connection closes.
    void replyBeyondTheBoundFails_data()
    {
        QTest::addColumn<bool>("announced");
        QTest::newRow("with its length") << true;
        QTest::newRow("until the connection closes") << false;
    }
    void replyBeyondTheBoundFails()
    {
        QFETCH(bool, announced);
        ManualClock clock;
        // Far more than the client may hold at the bound, so that a client reading on is seen.
        const qint64 huge = 4 * sentAfterTheBoundAtMost();
        RawHttpPeer api([announced, huge](const RawHttpPeer::Request&) {
            RawHttpPeer::Answer answer{"HTTP/1.1 200 OK\r\nContent-Type: application/json", "{\"name\":\"", huge};
            if (announced)
                answer.head += "\r\nContent-Length: " + QByteArray::number(huge + 9);
            else
                answer.head += "\r\nConnection: close";
            answer.close = !announced;
            return answer;
        });
        QVERIFY(api.listen(QHostAddress::LocalHost));
        QNetworkAccessManager nam;
        AWAIT_FAILURE(failure, http_call::get(nam, QUrl(QString::fromLatin1(api.base()) + kLogin), {}, 1000));
        QCOMPARE(failure.kind, Failure::Kind::transport);
        QByteArray figures;
        QVERIFY2(sentNoMoreThanTheBound(api.bodyBytesSent(), &figures), figures);
    }

    // A body that never ends is cut at the bound while it streams, whatever the method and
    // however the body is framed, even while the page is too busy to look: the request
    // fails once, as a failure of the line, having cost little more memory than the bound
    // and no long turn of the event loop.
    void endlessBodyIsCutWhileItStreams_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("framing");  // "chunked", "close" or "length"
        for (const char* method : {"POST", "GET"})
            for (const char* framing : {"chunked", "close", "length", "chunked cut"})
                QTest::addRow("%s, %s", method, framing) << QByteArray(method) << QByteArray(framing);
    }
    void endlessBodyIsCutWhileItStreams()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, framing);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("must only be called once")));
        ManualClock clock;
        constexpr qint64 kEndless = qint64(1) << 40;
        const auto endless = [framing](const RawHttpPeer::Request&) {
            RawHttpPeer::Answer answer{"HTTP/1.1 200 OK\r\nContent-Type: application/json", "{\"name\":\"", kEndless};
            if (framing == "chunked cut") {
                answer.head += "\r\nTransfer-Encoding: chunked";
                answer.chunked = true;
                answer.close = true;
                answer.filler = 12 * 1024 * 1024;
            } else if (framing == "chunked") {
                answer.head += "\r\nTransfer-Encoding: chunked";
                answer.chunked = true;
            } else if (framing == "close") {
                answer.head += "\r\nConnection: close";
                answer.close = true;
            } else {
                answer.head += "\r\nContent-Length: " + QByteArray::number(kEndless + 9);
            }
            return answer;
        };
        // Samples in turn, each with peers and a manager of its own: one of each, its
        // longest turn a few milliseconds, now and then stretched several times by a busy
        // machine.
        Yardstick turns("a body of the bound's size", Yardstick::kPlainMessage);
        for (int sample = 0; sample < Yardstick::kSamples; ++sample) {
            ThreadedHttpPeer api(endless);
            QVERIFY(api.listening());
            ThreadedHttpPeer plainApi([](const RawHttpPeer::Request&) { return plainBodyOfTheBound(); });
            QVERIFY(plainApi.listening());
            QNetworkAccessManager nam;
            const auto ask = [&](const QByteArray& base) {
                const QUrl url(QString::fromLatin1(base) + kLogin);
                const Pending<http_call::Reply> call = method == "POST"
                    ? http_call::post(nam, url, {}, R"({"name":"taro"})", 60'000)
                    : http_call::get(nam, url, {}, 60'000);
                // The request goes out, then the page is busy a moment while the body streams
                // in (a pause of the thread, which the turns' processor time does not count).
                QCoreApplication::processEvents();
                QThread::msleep(200);
                return call;
            };
            {
                LongestTurn turn;
                AWAIT_VALUE(plain, ask(plainApi.base()));
                QCOMPARE(plain.body.size(), http_call::kMaxReplyBytes - 1024);
                turns.yardstick(turn.longestMs());
            }
            LoopCost cost;
            AWAIT_FAILURE(failure, ask(api.base()));
            QCOMPARE(failure.kind, Failure::Kind::transport);
            turns.work(cost.longestTurnMs());
            QVERIFY2(cost.grewWithinLimit(), cost.figures());
            QByteArray figures;
            QVERIFY2(sentNoMoreThanTheBound(api.bodyBytesSent(), &figures), figures);
        }
        QVERIFY2(turns.holds(), turns.figures());
    }

    // A body that never ends behind a redirect is cut at the bound as it is without one:
    // the request fails with the same refusal, the server manages to send no more, and the
    // process grows no more than for the same body asked for directly, measured in the same
    // run. Qt's own following read the body after a redirect past the bound, into
    // hundreds of megabytes.
    void endlessBodyBehindARedirect_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("chunked");  // else with a Content-Length past the bound
        QTest::newRow("307 GET, chunked") << 307 << QByteArray("GET") << true;
        QTest::newRow("307 POST, with its length") << 307 << QByteArray("POST") << false;
        QTest::newRow("302 POST, chunked") << 302 << QByteArray("POST") << true;
        QTest::newRow("302 GET, with its length") << 302 << QByteArray("GET") << false;
    }
    void endlessBodyBehindARedirect()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, method);
        QFETCH(bool, chunked);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("must only be called once")));
        ManualClock clock;
        constexpr qint64 kEndless = qint64(1) << 40;
        const auto peer = [status, chunked] {
            return std::make_unique<ThreadedHttpPeer>([status, chunked](const RawHttpPeer::Request& request) {
                if (request.line().contains(" /start "))
                    return RawHttpPeer::Answer::redirect(status, kLogin.toLatin1());
                RawHttpPeer::Answer answer{"HTTP/1.1 200 OK\r\nContent-Type: application/json", "{\"name\":\"", kEndless};
                answer.head += chunked ? QByteArray("\r\nTransfer-Encoding: chunked")
                                       : "\r\nContent-Length: " + QByteArray::number(kEndless + 9);
                answer.chunked = chunked;
                // The body starts a moment after its head, as from any server farther away
                // than this machine. Qt hands a reply's buffer size to its network thread as
                // a queued message once the request has gone out; on a connection kept open
                // (as the one a redirect came on) a body that streams in from the first
                // microsecond faster than that thread reads can keep it from ever taking the
                // message, redirect or not.
                answer.bodyAfterMs = 200;
                return answer;
            });
        };
        struct Cut {
            std::optional<Outcome<http_call::Reply>> outcome;
            double growthMb = 0;
            qint64 sent = 0;
            QByteArray figures;
        };
        // The body asked for at `path` of a peer and a manager of its own, so that no stream
        // of an earlier sample is still coming in; from a heap that holds nothing freed, so
        // that both cases pay alike for the memory they take.
        const auto cut = [&](const QString& path) {
            const auto api = peer();
            Cut c;
            if (!api->listening())
                return c;
            QNetworkAccessManager nam;
            malloc_trim(0);
            LoopCost cost;
            const QUrl url(QString::fromLatin1(api->base()) + path);
            c.outcome = awaitOutcome(method == "POST" ? http_call::post(nam, url, {}, R"({"name":"taro"})", 60'000)
                                                      : http_call::get(nam, url, {}, 60'000));
            c.growthMb = cost.residentGrowthMb();
            c.figures = cost.figures();
            c.sent = api->bodyBytesSent();
            return c;
        };
        // Samples of each in turn: the growth of one request came anywhere between nothing and
        // 20 MB, with or without the redirect, and up to 28 MB where the system backs memory
        // with huge pages.
        QList<double> directMb;
        QList<double> redirectedMb;
        for (int sample = 0; sample < kGrowthSamples; ++sample) {
            const Cut direct = cut(kLogin);
            QVERIFY(direct.outcome && !direct.outcome->ok());
            QCOMPARE(direct.outcome->failure().kind, Failure::Kind::transport);
            const Cut redirected = cut(QStringLiteral("/start"));
            qInfo("%s: direct %s, behind the redirect %s", QTest::currentDataTag(), direct.figures.constData(),
                  redirected.figures.constData());
            QVERIFY2(redirected.outcome.has_value(), "no outcome");
            QVERIFY2(!redirected.outcome->ok(), "succeeded");
            QCOMPARE(redirected.outcome->failure(), direct.outcome->failure());
            QVERIFY2(redirected.growthMb <= LoopCost::kGrowthLimitMb, redirected.figures);
            QByteArray figures;
            QVERIFY2(sentNoMoreThanTheBound(redirected.sent, &figures), figures);
            directMb << direct.growthMb;
            redirectedMb << redirected.growthMb;
        }
        // Before the cut, either may hold all the client may hold at the bound, or next to
        // nothing, as the body happens to come in faster or slower than it is read; where the
        // system backs memory with huge pages, each either grows by next to nothing or by
        // some 17 MB. Two of three direct samples near nothing and two behind the redirect
        // near the most were seen on a busy machine, with nothing held past the bound. So the
        // median behind the redirect is judged against the most the direct body took, and
        // at least the most the client may hold.
        const double direct = *std::max_element(directMb.cbegin(), directMb.cend());
        const double redirected = Yardstick::median(redirectedMb);
        const double yardstick = std::max(direct, double(kHeldAtTheBoundAtMost) / (1 << 20));
        QVERIFY2(redirected <= yardstick + kGrowthNoiseMb, QByteArray::number(redirected, 'f', 1)
                                                               + " MB behind the redirect, at most "
                                                               + QByteArray::number(direct, 'f', 1) + " MB directly");
    }

    // A redirect's own body is no answer, but it is read under the same bound: one that
    // never ends fails the request as any other body beyond the bound does.
    void endlessBodyOfARedirect()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("must only be called once")));
        ManualClock clock;
        ThreadedHttpPeer api([](const RawHttpPeer::Request&) {
            RawHttpPeer::Answer answer{"HTTP/1.1 302 Moved\r\nLocation: /api/mobile/login2\r\nTransfer-Encoding: chunked",
                                       "<html>", qint64(1) << 40};
            answer.chunked = true;
            return answer;
        });
        QVERIFY(api.listening());
        QNetworkAccessManager nam;
        LoopCost cost;
        AWAIT_FAILURE(failure, http_call::get(nam, QUrl(QString::fromLatin1(api.base()) + kLogin), {}, 60'000));
        QCOMPARE(failure, Failure::transport(QStringLiteral("reply larger than %1 bytes").arg(http_call::kMaxReplyBytes)));
        QVERIFY2(cost.grewWithinLimit(), cost.figures());
        QByteArray figures;
        QVERIFY2(sentNoMoreThanTheBound(api.bodyBytesSent(), &figures), figures);
    }

    // Each request with a body that the member makes, answered with a body that never
    // ends: it ends with the line's failure, worded as every unreachable server is, at
    // the cost of little more than the bound.
    void endlessBodyOfEachPost_data()
    {
        QTest::addColumn<QString>("post");
        QTest::newRow("login") << QStringLiteral("login");
        QTest::newRow("AI home") << QStringLiteral("AI home");
        QTest::newRow("mail play") << QStringLiteral("mail play");
    }
    void endlessBodyOfEachPost()
    {
        QFETCH(QString, post);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("must only be called once")));
        ManualClock clock;
        ThreadedHttpPeer api([](const RawHttpPeer::Request&) {
            RawHttpPeer::Answer answer{"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked",
                                       "{\"name\":\"", qint64(1) << 40};
            answer.chunked = true;
            return answer;
        });
        QVERIFY(api.listening());
        ThreadedHttpPeer plainApi([](const RawHttpPeer::Request&) { return plainBodyOfTheBound(); });
        QVERIFY(plainApi.listening());
        // The post to `base`, and the text the member reads of its failure (empty when it
        // has none).
        const auto told = [&](const QString& base) {
            if (post == u"login") {
                const auto outcome = awaitOutcome(ApiClient(base).login(QStringLiteral("taro"), QStringLiteral("pw")));
                return outcome && !outcome->ok() ? net_error_text_322::netErrorText(outcome->failure()) : QString();
            }
            if (post == u"AI home") {
                KvAiGameRef game;
                game.gameId = QStringLiteral("g1");
                game.kind = QStringLiteral("net");
                const auto outcome = awaitOutcome(KvAiClient(base, QStringLiteral("t")).home(game));
                return outcome && outcome->ok() && !outcome->value().ok ? outcome->value().error : QString();
            }
            const auto outcome = awaitOutcome(MailAnticipationClient(base).play(7, 1, 3, 3, {}, 10));
            return outcome && !outcome->ok() ? net_error_text_322::netErrorText(outcome->failure()) : QString();
        };
        Yardstick turns("a body of the bound's size", Yardstick::kPlainMessage);
        {
            LongestTurn turn;
            told(QString::fromLatin1(plainApi.base()));
            turns.yardstick(turn.longestMs());
        }
        LoopCost cost;
        const QString toldOfEndless = told(QString::fromLatin1(api.base()));
        turns.work(cost.longestTurnMs());
        const QString unreachable = post == u"AI home"
            ? QStringLiteral("コルヴァンのサーバにつながりません。時間をおいて、もう一度お試しください。")
            : net_error_text_322::kvUnreachableText();
        QCOMPARE(toldOfEndless, unreachable);
        QVERIFY2(cost.grewWithinLimit(), cost.figures());
        QVERIFY2(turns.holds(), turns.figures());
        QByteArray figures;
        QVERIFY2(sentNoMoreThanTheBound(api.bodyBytesSent(), &figures), figures);
    }

    void replyUpToTheBoundArrivesWhole_data()
    {
        QTest::addColumn<bool>("announced");
        QTest::newRow("with its length") << true;
        QTest::newRow("until the connection closes") << false;
    }
    void replyUpToTheBoundArrivesWhole()
    {
        QFETCH(bool, announced);
        ManualClock clock;
        RawHttpPeer api([announced](const RawHttpPeer::Request&) {
            RawHttpPeer::Answer answer{"HTTP/1.1 200 OK\r\nContent-Type: text/plain", {}, http_call::kMaxReplyBytes};
            answer.head += announced ? "\r\nContent-Length: " + QByteArray::number(http_call::kMaxReplyBytes)
                                     : QByteArray("\r\nConnection: close");
            answer.close = !announced;
            return answer;
        });
        QVERIFY(api.listen(QHostAddress::LocalHost));
        QNetworkAccessManager nam;
        AWAIT_VALUE(reply, http_call::get(nam, QUrl(QString::fromLatin1(api.base()) + kLogin), {}, 1000));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body.size(), http_call::kMaxReplyBytes);
    }

    // A body of the bound's size that came while the page was busy is taken in turns no
    // longer than those of ten bodies of a tenth of its size (as many pieces): taken whole
    // when the reply ended, it held the loop ten times as long.
    void bodyAtTheBoundInShortTurns_data()
    {
        QTest::addColumn<bool>("announced");
        QTest::newRow("with its length") << true;
        QTest::newRow("until the connection closes") << false;
    }
    void bodyAtTheBoundInShortTurns()
    {
        QFETCH(bool, announced);
        ManualClock clock;
        const auto peerOf = [announced](qint64 bytes) {
            return std::make_unique<ThreadedHttpPeer>([announced, bytes](const RawHttpPeer::Request&) {
                RawHttpPeer::Answer answer{"HTTP/1.1 200 OK\r\nContent-Type: text/plain", {}, bytes};
                answer.head += announced ? "\r\nContent-Length: " + QByteArray::number(bytes)
                                         : QByteArray("\r\nConnection: close");
                answer.close = !announced;
                return answer;
            });
        };
        const auto tenth = peerOf(http_call::kMaxReplyBytes / 10);
        const auto whole = peerOf(http_call::kMaxReplyBytes);
        QVERIFY(tenth->listening() && whole->listening());
        QNetworkAccessManager nam;
        // The longest turn of taking the body of a GET from `peer`, which streams in while the
        // page is busy (a pause of the thread, which the turns' processor time does not count)
        // until the peer has sent it all, and a moment more for Qt's network thread to take
        // the last of it: whatever its size, the body waits whole.
        const auto turnOf = [&](ThreadedHttpPeer& peer, qint64 bytes) -> double {
            // Each starts on a heap that holds nothing freed, so both pay alike for the fresh
            // pages they take: on some machines a fresh page costs ten times as much as one
            // used before.
            malloc_trim(0);
            const qint64 sent = peer.bodyBytesSent() + bytes;
            const Pending<http_call::Reply> call =
                http_call::get(nam, QUrl(QString::fromLatin1(peer.base()) + kLogin), {}, 60'000);
            QCoreApplication::processEvents();
            for (const QDeadlineTimer cap(5000 * kSlowBuildFactor); peer.bodyBytesSent() < sent && !cap.hasExpired();)
                QThread::msleep(5);
            QThread::msleep(20);
            LongestTurn turn;
            const auto outcome = awaitOutcome(call);
            if (!outcome || !outcome->ok() || outcome->value().body.size() != bytes)
                return -1;
            return turn.longestMs();
        };
        Yardstick turns("ten bodies of a tenth of the bound's size", kTenthOfTheBody);
        for (int sample = 0; sample < kTurnSamples; ++sample) {
            const double small =
                Yardstick::longestOf(10, [&] { return turnOf(*tenth, http_call::kMaxReplyBytes / 10); });
            QVERIFY(small >= 0);
            turns.yardstick(small);
            const double large = turnOf(*whole, http_call::kMaxReplyBytes);
            QVERIFY(large >= 0);
            turns.work(large);
        }
        QVERIFY2(turns.holds(), turns.figures());
    }

private:
    // How much more than the same body asked for directly, or than the client may hold at
    // the bound, a body behind a redirect may make the process grow: nothing, but for the
    // noise of a measure of the whole process's resident memory (its peer's thread, Qt's
    // network thread), which came up to 5 MB. Qt's own following grew by hundreds of
    // megabytes. Under the address sanitizer growth measures the traffic (LoopCost) and is
    // only reported.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr double kGrowthNoiseMb = std::numeric_limits<double>::infinity();
#else
    static constexpr double kGrowthNoiseMb = 8;
#endif
    static constexpr int kGrowthSamples = 3;
    // How many times the longest turn of ten bodies of a tenth of the size the longest turn
    // of a body at the bound may take: taken a piece a turn, both take a piece's time (the
    // larger's 0.5 to 1.6 times the tenths' seen, loaded or not, as Qt hands a small body
    // over in larger parts); taken whole, the larger takes four to nine times as long.
    // Under the address sanitizer on a busy machine the larger body's turns came up to five
    // times the tenth's (its own work on each large block and its quarantine of freed
    // ones); a body taken whole still costs ten times and more.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr double kTenthOfTheBody = 8;
#else
    static constexpr double kTenthOfTheBody = 3;
#endif
    // Samples of each body: a turn of a few milliseconds on a busy machine now and then
    // takes twice as long, and a median of five keeps two such turns out.
    static constexpr int kTurnSamples = 5;
};

KORVANE_TEST(TestHttpCall)
#include "test_http_call.moc"
