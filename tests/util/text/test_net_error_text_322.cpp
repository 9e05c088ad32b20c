/*
 * Data-driven tests for the texts a member sees when a request fails. Each slot ending in _data
 * fills a table, and Qt Test runs the slot of the same name without that ending once per row. The
 * tables build on each other: first the two predicates, for Japanese text and for
 * unknown-operation words, then the text mapping that joins them, then failures, prefixes and the
 * lobby, which feed their input through the same mapping. The rule they share is that Japanese
 * text is shown trimmed, unknown-operation words become kUpdate, and other text becomes
 * kUnreachable.
 */
#include "support/test_registry.h"
#include "support/texts.h"
#include "util/json/json.h"
#include "util/text/net_error_text_322.h"

#include <QTest>

using namespace net_error_text_322;

class TestNetErrorText322 : public QObject {
    Q_OBJECT
private slots:
    void fixedTexts()
    {
        // These three constants are the expected values of the later tables, so the accessors are
        // tied to them here.
        QCOMPARE(kvUnreachableText(), kUnreachable);
        QCOMPARE(kvUpdateAppText(), kUpdate);
        QCOMPARE(kvEntryExpiredText(), kExpired);
    }

    void hasJapanese_data()
    {
        // QFETCH finds a column by this name and type, so a column renamed or retyped here must
        // change in the test slot too. The same holds for the other tables.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("japanese");
        QTest::newRow("latin") << QStringLiteral("Internal Server Error") << false;
        QTest::newRow("empty") << QString() << false;
        // A single matching character anywhere in the text is enough, here a blank between two
        // Latin letters.
        QTest::newRow("ideographic space U+3000") << QStringLiteral("a\u3000b") << true;
        // For each range the last code point counts and the next one does not: U+30FF yes and
        // U+3100 no, U+4DBF yes and U+4DC0 no, U+9FFF yes and U+A000 no, U+FFEF yes and U+FFF0 no.
        QTest::newRow("katakana end U+30FF") << QStringLiteral("\u30FF") << true;
        QTest::newRow("after katakana U+3100") << QStringLiteral("\u3100") << false;
        QTest::newRow("extension A U+3400") << QStringLiteral("\u3400") << true;
        QTest::newRow("extension A end U+4DBF") << QStringLiteral("\u4DBF") << true;
        QTest::newRow("between U+4DC0") << QStringLiteral("\u4DC0") << false;
        QTest::newRow("ideograph U+4E00") << QStringLiteral("\u4E00") << true;
        QTest::newRow("ideograph end U+9FFF") << QStringLiteral("\u9FFF") << true;
        QTest::newRow("after ideographs U+A000") << QStringLiteral("\uA000") << false;
        QTest::newRow("full-width U+FF00") << QStringLiteral("\uFF00") << true;
        QTest::newRow("half-width end U+FFEF") << QStringLiteral("\uFFEF") << true;
        QTest::newRow("specials U+FFF0") << QStringLiteral("\uFFF0") << false;
        // Hangul syllables lie above U+A000 and below U+FF00, so Korean text counts as foreign.
        QTest::newRow("hangul") << QStringLiteral("한국어") << false;
    }
    void hasJapanese()
    {
        QFETCH(QString, text);
        QFETCH(bool, japanese);
        QCOMPARE(kvHasJapanese(text), japanese);
    }

    void isUnknownOp_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("unknown");
        QTest::newRow("unknown type") << QStringLiteral("unknown type") << true;
        QTest::newRow("unknown_op") << QStringLiteral("unknown_op") << true;
        // The finished update text is itself recognised, so a text that has already been mapped
        // gives kUpdate again on a second pass.
        QTest::newRow("update text") << kUpdate << true;
        // Blanks at the ends are ignored, but the rest must match whole and in the same case, as
        // the next two rows show.
        QTest::newRow("blanks around") << QStringLiteral(" unknown_op\t") << true;
        QTest::newRow("capital") << QStringLiteral("Unknown_op") << false;
        QTest::newRow("longer") << QStringLiteral("unknown_op: chat") << false;
    }
    void isUnknownOp()
    {
        QFETCH(QString, text);
        QFETCH(bool, unknown);
        QCOMPARE(kvIsUnknownOp(text), unknown);
    }

    void serverTextOfText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Empty and blank texts get the fallback, so the member is not left with an empty message.
        QTest::newRow("empty") << QString() << kUnreachable;
        QTest::newRow("blanks only") << QStringLiteral(" \t\n ") << kUnreachable;
        QTest::newRow("japanese kept trimmed") << QStringLiteral(" 認証が必要です \n") << QStringLiteral("認証が必要です");
        QTest::newRow("latin") << QStringLiteral("invalid token") << kUnreachable;
        QTest::newRow("unknown_op with blanks") << QStringLiteral(" unknown_op ") << kUpdate;
        QTest::newRow("unknown type") << QStringLiteral("unknown type") << kUpdate;
        QTest::newRow("Unknown_op capital") << QStringLiteral("Unknown_op") << kUnreachable;
        // One ideograph lets the whole text through, Latin part included. Only the ends are
        // trimmed; the inner blanks and quotes stay.
        QTest::newRow("latin with one ideograph")
            << QStringLiteral("  KeyError: 'x' in 局 handler ") << QStringLiteral("KeyError: 'x' in 局 handler");
        // Full-width letters fall within U+FF00 to U+FFEF, so this counts as Japanese although it
        // spells a Latin word.
        QTest::newRow("full-width latin") << QStringLiteral("ＥＲＲＯＲ") << QStringLiteral("ＥＲＲＯＲ");
        // The two fixed texts map to themselves, so callers may map a text that was mapped before
        // without changing it.
        QTest::newRow("update text stays") << kUpdate << kUpdate;
        QTest::newRow("unreachable stays") << kUnreachable << kUnreachable;
    }
    void serverTextOfText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // One row goes through five ways in: a plain text, an optional text, and netErrorText with
        // a text, an API failure and a mail API failure. All must agree. The status plays no part
        // in the wording, not even 200 on a failure.
        QCOMPARE(kvServerText(text), shown);
        QCOMPARE(kvServerText(std::optional<QString>(text)), shown);
        QCOMPARE(netErrorText(text), shown);
        QCOMPARE(netErrorText(Failure::api(400, text)), shown);
        QCOMPARE(netErrorText(Failure::mailApi(200, text)), shown);
    }

    void serverTextOfJson_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("shown");
        // Only a JSON string is a text. Null, numbers and booleans give the fallback and are not
        // turned into words such as "404".
        QTest::newRow("null") << QByteArray("null") << kUnreachable;
        QTest::newRow("number 404") << QByteArray("404") << kUnreachable;
        QTest::newRow("true") << QByteArray("true") << kUnreachable;
        // The inner quotes belong to the JSON, so the parsed value is a string.
        QTest::newRow("japanese text") << QByteArray(R"("対局は終わっています")") << QStringLiteral("対局は終わっています");
        QTest::newRow("unknown_op text") << QByteArray(R"("unknown_op")") << kUpdate;
        // A list or map is no text: its JSON must not reach the member.
        QTest::newRow("list with japanese") << QByteArray(R"(["満室"])") << kUnreachable;
        QTest::newRow("map with japanese") << QByteArray(R"({"message":"満室です"})") << kUnreachable;
    }
    void serverTextOfJson()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, shown);
        QCOMPARE(kvServerText(kvjson::parse(QByteArrayView(value))), shown);
    }

    void serverTextOfNone()
    {
        // An absent value is worded like an unreadable one, whatever type the optional has. The
        // bare std::nullopt also checks that such a call compiles without naming a type.
        QCOMPARE(kvServerText(std::optional<QString>()), kUnreachable);
        QCOMPARE(netErrorText(std::nullopt), kUnreachable);
        QCOMPARE(netErrorText(std::optional<Failure>()), kUnreachable);
        QCOMPARE(netErrorText(std::optional<QString>()), kUnreachable);
    }

    void netErrorTextOfFailures_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("shown");
        // Transport and decode failures carry Japanese text here and still give kUnreachable:
        // their text is not for the member. Only the text of API and mail API failures is passed
        // on.
        QTest::newRow("transport") << Failure::transport(QStringLiteral("接続が拒否されました")) << kUnreachable;
        QTest::newRow("timeout") << Failure::timeout() << kUnreachable;
        QTest::newRow("decode") << Failure::decode(QStringLiteral("不正な応答")) << kUnreachable;
        QTest::newRow("relogin refused") << Failure::reloginRefused() << kUnreachable;
        QTest::newRow("api japanese") << Failure::api(401, QStringLiteral("認証が必要です")) << QStringLiteral("認証が必要です");
        QTest::newRow("api latin") << Failure::api(500, QStringLiteral("boom")) << kUnreachable;
        QTest::newRow("api already worded") << Failure::api(500, kUnreachable) << kUnreachable;
        // The text decides, not the 401: the row above for an API failure with 401 keeps its own
        // wording.
        QTest::newRow("mail entry expired") << Failure::mailApi(401, kExpired) << kExpired;
        QTest::newRow("mail unknown_op") << Failure::mailApi(400, QStringLiteral("unknown_op")) << kUpdate;
    }
    void netErrorTextOfFailures()
    {
        QFETCH(Failure, failure);
        QFETCH(QString, shown);
        QCOMPARE(netErrorText(failure), shown);
        QCOMPARE(netErrorText(std::optional<Failure>(failure)), shown);
    }

    void prefixed_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("shown");
        // The failure is worded first and the prefix is put before the result.
        QTest::newRow("socket failure") << QStringLiteral("同期失敗：") << Failure::transport()
                                        << QStringLiteral("同期失敗：") + kUnreachable;
        QTest::newRow("server text") << QStringLiteral("送信失敗：")
                                     << Failure::mailApi(409, QStringLiteral("相手の手番です"))
                                     << QStringLiteral("送信失敗：相手の手番です");
        // The expired text stands alone. It tells the member to log in again, so the prefix of the
        // failed action is dropped.
        QTest::newRow("entry expired alone") << QStringLiteral("メール対局室に接続できません：")
                                             << Failure::mailApi(401, kExpired) << kExpired;
        // "unknown type" becomes kUpdate before the prefix is added, so the raw server word does
        // not show.
        QTest::newRow("update text prefixed") << QStringLiteral("通信に失敗しました：")
                                              << Failure::api(400, QStringLiteral("unknown type"))
                                              << QStringLiteral("通信に失敗しました：") + kUpdate;
    }
    void prefixed()
    {
        QFETCH(QString, prefix);
        QFETCH(Failure, failure);
        QFETCH(QString, shown);
        QCOMPARE(kvPrefixed(prefix, failure), shown);
    }

    void prefixedText()
    {
        // The overload taking a text follows the same two rules: kExpired drops the prefix, and
        // Latin text is replaced by kUnreachable behind it.
        QCOMPARE(kvPrefixed(QStringLiteral("同期失敗："), kExpired), kExpired);
        QCOMPARE(kvPrefixed(QStringLiteral("同期失敗："), QStringLiteral("oops")), QStringLiteral("同期失敗：") + kUnreachable);
    }

    void needLoginText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("needLogin");
        QTest::newRow("exact") << QStringLiteral("認証が必要です") << true;
        // The login text is matched at the start, so whatever follows is accepted. Nothing is
        // trimmed first, which is why the leading blank in the next row fails.
        QTest::newRow("goes on") << QStringLiteral("認証が必要です（トークン期限切れ）") << true;
        QTest::newRow("leading blank") << QStringLiteral(" 認証が必要です") << false;
        QTest::newRow("entry expired") << kExpired << true;
        // Unlike the login text, kExpired must match in full: one trailing blank is enough to
        // fail.
        QTest::newRow("entry expired with blank") << kExpired + QLatin1Char(' ') << false;
        QTest::newRow("other japanese") << QStringLiteral("満室です") << false;
        QTest::newRow("need_login code word") << QStringLiteral("need_login") << false;
    }
    void needLoginText()
    {
        QFETCH(QString, text);
        QFETCH(bool, needLogin);
        QCOMPARE(kvIsNeedLoginText(text), needLogin);
        // This check does not depend on the row: no text means no login is asked for.
        QVERIFY(!kvIsNeedLoginText(std::nullopt));
    }

    void lobbyErrorText_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("shown");
        // Here the lobby differs from kvServerText, which shows this text as it came: a text that
        // asks for login is replaced by kExpired.
        QTest::newRow("need login") << QByteArray(R"("認証が必要です")") << kExpired;
        QTest::newRow("need login longer") << QByteArray(R"("認証が必要です。")") << kExpired;
        // The sentence is written out instead of taken from kExpired, so the constant and this
        // wording have to change together.
        QTest::newRow("expired") << QByteArray(R"("入室の有効期限が切れました。いったんログインの画面に戻って、もう一度お入りください。")")
                                 << kExpired;
        QTest::newRow("japanese") << QByteArray(R"(" 対局中です ")") << QStringLiteral("対局中です");
        QTest::newRow("unknown_op") << QByteArray(R"("unknown_op")") << kUpdate;
        QTest::newRow("latin") << QByteArray(R"("bad request")") << kUnreachable;
        QTest::newRow("null") << QByteArray("null") << kUnreachable;
        QTest::newRow("number") << QByteArray("7") << kUnreachable;
        // As in kvServerText, Japanese inside a map or list is not searched for.
        QTest::newRow("map with japanese") << QByteArray(R"({"error":"対局中です"})") << kUnreachable;
        QTest::newRow("list with japanese") << QByteArray(R"(["対局中です"])") << kUnreachable;
    }
    void lobbyErrorText()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, shown);
        QCOMPARE(kvLobbyErrorText(kvjson::parse(QByteArrayView(value))), shown);
    }
};

// Q_OBJECT in a .cpp file needs the moc output included after the class, or its meta-object is not
// defined and the slots cannot be found.
KORVANE_TEST(TestNetErrorText322)
#include "test_net_error_text_322.moc"
