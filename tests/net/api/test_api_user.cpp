/*
 * Checks how ApiUser::fromJson reads a member's record, one JSON text at a time and with no client
 * or service around it. The fields fall into two groups: a wrong name, player_id, tuser_id or slot
 * makes the whole record unreadable, while a wrong id, optional text, flag or desktop version only
 * falls back to 0, false or nothing. The tests of readable records therefore carry a name.
 */
#include "net/api/api_user.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

namespace {

// Gives nothing when the record is unreadable. json must end in a zero byte, since its length is
// taken from there.
std::optional<ApiUser> userOf(const char* json)
{
    return ApiUser::fromJson(kvjson::parse(QByteArrayView(json)));
}

}  // namespace

class TestApiUser : public QObject {
    Q_OBJECT
private slots:
    void id_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::newRow("integer") << QByteArray(R"({"name":"a","id":42})") << qint64(42);
        // A number in text form is taken for id, though not for the desktop versions or for
        // player_id.
        QTest::newRow("numeric text") << QByteArray(R"({"name":"a","id":"42"})") << qint64(42);
        QTest::newRow("other text") << QByteArray(R"({"name":"a","id":"abc"})") << qint64(0);
        QTest::newRow("missing") << QByteArray(R"({"name":"a"})") << qint64(0);
        // A number outside the range gives 0 like the unreadable ones; it is not cut to the
        // greatest qint64.
        QTest::newRow("beyond 64 bits") << QByteArray(R"({"name":"a","id":1e300})") << qint64(0);
    }
    void id()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, id);
        const std::optional<ApiUser> user = userOf(json.constData());
        QVERIFY(user);
        QCOMPARE(user->id, id);
    }

    void desktopVersions_data()
    {
        QTest::addColumn<QByteArray>("desktop");
        QTest::addColumn<std::optional<qint64>>("latest");
        QTest::addColumn<std::optional<qint64>>("min");
        using V = std::optional<qint64>;
        QTest::newRow("integers") << QByteArray(R"({"latest":20261029,"min":20261028})") << V(20261029) << V(20261028);
        // The fraction is dropped towards zero: -5.9 gives -5, where rounding down would give -6.
        QTest::newRow("real drops fraction") << QByteArray(R"({"latest":20261029.7,"min":-5.9})") << V(20261029) << V(-5);
        QTest::newRow("number as text") << QByteArray(R"({"latest":"20261029"})") << V() << V();
        // A list where the map belongs leaves both versions out, but the record itself still
        // reads.
        QTest::newRow("not an object") << QByteArray(R"([20261029])") << V() << V();
        QTest::newRow("missing") << QByteArray(R"({})") << V() << V();
    }
    void desktopVersions()
    {
        QFETCH(QByteArray, desktop);
        QFETCH(std::optional<qint64>, latest);
        QFETCH(std::optional<qint64>, min);
        const std::optional<ApiUser> user = userOf(R"({"name":"a","desktop":)" + desktop + "}");
        QVERIFY(user);
        QCOMPARE(user->desktopLatest, latest);
        QCOMPARE(user->desktopMin, min);
    }

    void texts()
    {
        const std::optional<ApiUser> user = userOf(
            R"({"name":"太郎","member_type":7,"nickname":null,"ws_token":"w1",)"
            R"("desktop":{"notice":"新しい版があります","block":null}})");
        QVERIFY(user);
        QCOMPARE(user->name, QStringLiteral("太郎"));
        QCOMPARE(user->memberType, QStringLiteral("7"));
        // A null leaves the nickname out rather than giving the text null.
        QVERIFY(!user->nickname);
        QCOMPARE(user->wsToken, QStringLiteral("w1"));
        QCOMPARE(user->desktopNotice, QStringLiteral("新しい版があります"));
        // A null is no text to show in the update dialog.
        QVERIFY(!user->desktopBlock);
    }

    // A list or map where a text belongs reads as missing; a number keeps its text form.
    void textsThatAreListsOrMaps()
    {
        const std::optional<ApiUser> user = userOf(
            R"({"name":"太郎","member_type":["regular"],"nickname":{"ja":"太郎"},"ws_token":{},)"
            R"("desktop":{"notice":{},"block":["新しい版をお使いください"]}})");
        QVERIFY(user);
        QVERIFY(!user->memberType);
        QVERIFY(!user->nickname);
        QVERIFY(!user->wsToken);
        QVERIFY(!user->desktopNotice);
        QVERIFY(!user->desktopBlock);
        QCOMPARE(userOf(R"({"name":"a","desktop":{"notice":20261028}})")->desktopNotice, QStringLiteral("20261028"));
    }

    void flagsOnlyForTrue_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("set");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("text true") << QByteArray(R"("true")") << false;
        QTest::newRow("one") << QByteArray("1") << false;
    }
    void flagsOnlyForTrue()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, set);
        // One value is put into both flags, so a row checks them together; only the JSON true sets
        // them, not 1 or a text.
        const std::optional<ApiUser> user =
            userOf(R"({"name":"a","must_change_password":)" + value + R"(,"must_declare_rank":)" + value + "}");
        QVERIFY(user);
        QCOMPARE(user->mustChangePassword, set);
        QCOMPARE(user->mustDeclareRank, set);
    }

    void unreadable_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no name") << QByteArray(R"({"id":1})");
        QTest::newRow("name not text") << QByteArray(R"({"name":1})");
        QTest::newRow("player_id text") << QByteArray(R"({"name":"a","player_id":"1"})");
        // A null is not the same as missing: the records above without a tuser_id read well, while
        // one that holds null fails.
        QTest::newRow("tuser_id null") << QByteArray(R"({"name":"a","tuser_id":null})");
        QTest::newRow("slot list") << QByteArray(R"({"name":"a","slot":[1]})");
        QTest::newRow("not an object") << QByteArray(R"(["a"])");
    }
    void unreadable()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!userOf(json.constData()));
    }

    void numericExtrasAccepted()
    {
        // These three need only be numbers: 2.5 passes though it is no whole number, and a slot of
        // 0 does not make the record unreadable.
        QVERIFY(userOf(R"({"name":"a","player_id":1,"tuser_id":2.5,"slot":0})"));
    }
};

KORVANE_TEST(TestApiUser)
#include "test_api_user.moc"
