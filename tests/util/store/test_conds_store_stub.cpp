/*
 * Tests how sets of mail game conditions are kept as JSON texts in the local store, one key per
 * owner and kind, and how older layouts are carried over. Two migrations are covered: one spreads
 * an owner's single legacy set over the three kinds, the other moves the sets from one owner name
 * to another. The tests seed and inspect the store through DesktopLocalStorage or its raw bytes,
 * inside a StoreSandbox that has to exist before the first access.
 */
#include "support/store_sandbox.h"
#include "support/json_compare.h"
#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/store/conds_store_stub.h"
#include "util/store/desktop_local_storage.h"

#include <QTest>

using conds_store_stub::_key;
using conds_store_stub::_legacyKey;
using conds_store_stub::_read;

namespace {

Json condsMap(const char* text)
{
    return kvjson::parse(QByteArrayView(text));
}

// A missing key reads as "-", so that one text compare can tell it from a key holding an empty
// text.
QString storedText(const QString& key)
{
    return DesktopLocalStorage::value(key).value_or(QStringLiteral("-"));
}

}  // namespace

class TestCondsStoreStub : public QObject {
    Q_OBJECT
private slots:
    void keys()
    {
        // The owner comes before the kind and goes in as it is, Japanese letters included. The
        // legacy key is the same text without the kind.
        QCOMPARE(_key("u57", "free"), QStringLiteral("kv_mail_conds_u57_free"));
        QCOMPARE(_key("太郎", "ranking"), QStringLiteral("kv_mail_conds_太郎_ranking"));
        QCOMPARE(_legacyKey("太郎"), QStringLiteral("kv_mail_conds_太郎"));
    }

    void savedMapsComeBackEqual()
    {
        StoreSandbox box;
        const Json map = condsMap(R"({"size":19,"all_even_komi":6.0,"size_priority":[19,13,9],)"
                                  R"("b9":{"main_time":600},"time_method":"mochi","max_games":30})");
        conds_store_stub::saveMailConds("u57", "friendly", map);
        const std::optional<Json> read = _read(_key("u57", "friendly"));
        QVERIFY(read);
        KV_COMPARE_JSON(*read, map);
        // Checked apart from the compare above, since JSON libraries commonly take 6 and 6.0 as
        // equal: a komi that came back as a whole number has to fail here.
        QVERIFY(read->at("all_even_komi").is_number_float());
        QCOMPARE(kvjson::dumpBytes(*read), kvjson::dumpBytes(map));  // the same order and number kinds
        QVERIFY(storedText(_key("u57", "friendly")).contains(QStringLiteral(R"("all_even_komi":6.0,)")));
    }

    void readingNothingOrDamage_data()
    {
        QTest::addColumn<QString>("stored");  // "-" for missing
        QTest::newRow("missing") << "-";
        QTest::newRow("empty") << "";
        QTest::newRow("not JSON") << "{\"size\":";
        QTest::newRow("a list") << "[1,2]";
        QTest::newRow("a number") << "19";
        QTest::newRow("a text") << "\"{}\"";
        // Well-formed as JSON, but the largest double is about 1.8e308, so 1e400 has no finite
        // value and the whole set counts as unreadable.
        QTest::newRow("beyond the double range") << "{\"size\":1e400}";
    }
    void readingNothingOrDamage()
    {
        QFETCH(QString, stored);
        StoreSandbox box;
        // The "-" row writes nothing, so the read meets an absent key; the "" row does write, and
        // meets a key with an empty text.
        if (stored != u"-")
            DesktopLocalStorage::setValue(_key("u1", "free"), stored);
        QVERIFY(!_read(_key("u1", "free")));
    }

    void withoutAStoreNothingIsKept()
    {
        // The test runner's switch is on outside a sandbox: no store at all.
        conds_store_stub::saveMailConds("u1", "free", condsMap("{}"));
        QVERIFY(!_read(_key("u1", "free")));
        conds_store_stub::migrateMailConds("u1");
        conds_store_stub::migrateMailCondsOwner("u1", "taro");
    }

    void migrateFillsTheKindsWithoutASet()
    {
        StoreSandbox box;
        DesktopLocalStorage::setValue(_legacyKey("taro"), QStringLiteral(R"({"size":9})"));
        DesktopLocalStorage::setValue(_key("taro", "friendly"), QStringLiteral(R"({"size":13})"));
        // The legacy size 9 fills ranking and free, which had no set, while friendly keeps its own
        // 13. Only then is the legacy key gone, so a second run would find nothing to spread.
        conds_store_stub::migrateMailConds("taro");
        QCOMPARE(storedText(_key("taro", "ranking")), QStringLiteral(R"({"size":9})"));
        QCOMPARE(storedText(_key("taro", "friendly")), QStringLiteral(R"({"size":13})"));
        QCOMPARE(storedText(_key("taro", "free")), QStringLiteral(R"({"size":9})"));
        QCOMPARE(storedText(_legacyKey("taro")), QStringLiteral("-"));
    }

    void migrateWithoutALegacySetChangesNothing()
    {
        StoreSandbox box;
        DesktopLocalStorage::setValue(_key("taro", "free"), QStringLiteral(R"({"size":13})"));
        // The raw bytes are compared, so even rewriting the same values in another order or
        // spacing would show.
        const QByteArray before = box.readStore();
        conds_store_stub::migrateMailConds("taro");
        QCOMPARE(box.readStore(), before);

        // A damaged legacy set is no set: it stays where it is.
        DesktopLocalStorage::setValue(_legacyKey("taro"), QStringLiteral("[9]"));
        conds_store_stub::migrateMailConds("taro");
        // A list is valid JSON but no set of conditions, so it is neither copied to the kinds nor
        // deleted.
        QCOMPARE(storedText(_legacyKey("taro")), QStringLiteral("[9]"));
        QCOMPARE(storedText(_key("taro", "ranking")), QStringLiteral("-"));
    }

    void migrateToTheIdOwner()
    {
        StoreSandbox box;
        DesktopLocalStorage::setValue(_key("taro", "friendly"), QStringLiteral(R"({"size":13})"));
        DesktopLocalStorage::setValue(_key("taro", "free"), QStringLiteral(R"({"size":9})"));
        DesktopLocalStorage::setValue(_key("u57", "free"), QStringLiteral(R"({"size":19})"));
        // The new owner comes first, the old one second. Each kind is settled by itself: friendly
        // moves because u57 has none, free keeps the 19 of u57 and drops the 9 of taro, and
        // ranking, which neither has, is not made up.
        conds_store_stub::migrateMailCondsOwner("u57", "taro");
        QCOMPARE(storedText(_key("u57", "friendly")), QStringLiteral(R"({"size":13})"));
        QCOMPARE(storedText(_key("u57", "free")), QStringLiteral(R"({"size":19})"));  // kept
        QCOMPARE(storedText(_key("u57", "ranking")), QStringLiteral("-"));
        QCOMPARE(storedText(_key("taro", "friendly")), QStringLiteral("-"));
        QCOMPARE(storedText(_key("taro", "free")), QStringLiteral("-"));  // removed all the same
    }

    void migrateToTheSameOwnerDoesNothing()
    {
        StoreSandbox box;
        DesktopLocalStorage::setValue(_key("taro", "free"), QStringLiteral(R"({"size":9})"));
        const QByteArray before = box.readStore();
        // With one name on both sides, the rule of the test above would find the set already
        // present at its target and then remove it as the old owner's, losing it. So equal names
        // must leave the store alone.
        conds_store_stub::migrateMailCondsOwner("taro", "taro");
        QCOMPARE(box.readStore(), before);
    }

    void theMailRoomsOpeningOrder()
    {
        // A legacy set under the name, then the id becomes known: it ends under the id.
        StoreSandbox box;
        DesktopLocalStorage::setValue(_legacyKey("taro"), QStringLiteral(R"({"size":9})"));
        // The one legacy set first becomes three under taro, and the next call then moves these
        // three to u57.
        conds_store_stub::migrateMailConds("taro");
        conds_store_stub::migrateMailCondsOwner("u57", "taro");
        for (const char* kind : {"ranking", "friendly", "free"}) {
            // A missing set becomes a JSON null here, which fails the compare instead of reading
            // an empty optional.
            KV_COMPARE_JSON(_read(_key("u57", kind)).value_or(Json()), condsMap(R"({"size":9})"));
            QVERIFY(!_read(_key("taro", kind)));
        }
        const Json store = kvjson::parse(QByteArrayView(box.readStore()));
        // Exactly three keys means that neither the legacy key nor one of taro's is left behind.
        QCOMPARE(store.size(), std::size_t(3));
        // In alphabetical order free would come first; ranking at the front shows that the store
        // keeps the order in which the keys were written.
        QCOMPARE(store.begin().key(), std::string("kv_mail_conds_u57_ranking"));
    }
};

KORVANE_TEST(TestCondsStoreStub)
#include "test_conds_store_stub.moc"
