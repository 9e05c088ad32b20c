/*
 * Checks how a stored size name becomes a point size, and how the shared notifier and the stored
 * key move together. The cases share one sandboxed store and one process-wide notifier, both first
 * used in initTestCase, so a case that reads them writes the state it needs beforehand. A read
 * goes from the key kv_chat_font through the name table to points, and a name the table lacks ends
 * at 12. A write goes through chatFontRemember349, which is checked for the value, the signal and
 * the stored text.
 */
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "util/chat/chat_font_349.h"
#include "util/chat/chat_font_store_349_stub.h"
#include "util/store/desktop_local_storage.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestChatFont349 : public QObject {
    Q_OBJECT
private:
    // Made before the store is first touched and kept until cleanupTestCase, so it exists while
    // the cases run.
    std::unique_ptr<StoreSandbox> _sandbox;

private slots:
    // The notifier is made on first use with what is stored then; nothing before this
    // test has asked for it in this process.
    void initTestCase()
    {
        _sandbox = std::make_unique<StoreSandbox>();
        QVERIFY(_sandbox->isValid());
        // 大 is stored before gChatFont349 is first called, so the 15.0 below shows that the
        // starting value came from the store; the default would be 12.0.
        DesktopLocalStorage::setValue(QStringLiteral("kv_chat_font"), QStringLiteral("大"));
        QCOMPARE(chat_font_349::gChatFont349().value(), 15.0);
    }
    void cleanupTestCase() { _sandbox.reset(); }

    void pointsOfNames_data()
    {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<qreal>("points");
        QTest::newRow("小") << std::optional<QString>(QStringLiteral("小")) << 10.0;
        QTest::newRow("普通") << std::optional<QString>(QStringLiteral("普通")) << 12.0;
        QTest::newRow("大") << std::optional<QString>(QStringLiteral("大")) << 15.0;
        QTest::newRow("特大") << std::optional<QString>(QStringLiteral("特大")) << 20.0;
        QTest::newRow("unknown") << std::optional<QString>(QStringLiteral("巨大")) << 12.0;
        // The ideographic space U+3000 is not trimmed: a name must match exactly, so this gives 12
        // and not 15. The size rows of the chat menu carry that same space in their text, so a
        // row's text cannot serve as the name.
        QTest::newRow("with a space") << std::optional<QString>(QStringLiteral("\u3000大")) << 12.0;
        QTest::newRow("empty") << std::optional<QString>(QString()) << 12.0;
        // No name at all is a separate input from an empty one; both end at the default.
        QTest::newRow("none") << std::optional<QString>() << 12.0;
    }
    void pointsOfNames()
    {
        QFETCH(std::optional<QString>, name);
        QFETCH(qreal, points);
        QCOMPARE(chat_font_349::chatFontOf349(name), points);
    }

    void namesInMenuOrder()
    {
        QCOMPARE(chat_font_349::chatFontNames349(), (QStringList{"小", "普通", "大", "特大"}));
    }

    void savedSize()
    {
        DesktopLocalStorage::setValue(QStringLiteral("kv_chat_font"), QStringLiteral("特大"));
        QCOMPARE(chat_font_349::chatFontSaved349(), 20.0);
        DesktopLocalStorage::setValue(QStringLiteral("kv_chat_font"), QStringLiteral("何か"));
        QCOMPARE(chat_font_349::chatFontSaved349(), 12.0);
        // An empty text under the key is loaded as no name, not as an empty name, and the size
        // falls back to 12.
        DesktopLocalStorage::setValue(QStringLiteral("kv_chat_font"), QString());
        QCOMPARE(chat_font_store_349_stub::loadChatFont349(), std::nullopt);
        QCOMPARE(chat_font_349::chatFontSaved349(), 12.0);
        DesktopLocalStorage::remove(QStringLiteral("kv_chat_font"));
        QCOMPARE(chat_font_349::chatFontSaved349(), 12.0);
    }

    void anUnreadableStoreGivesTheDefault()
    {
        QVERIFY(_sandbox->writeStore("{ not json"));
        QCOMPARE(chat_font_349::chatFontSaved349(), 12.0);
    }

    void emptyNamesAreNotStored()
    {
        // The case before leaves text in the store that does not parse, so this save also has to
        // work over such a store.
        chat_font_store_349_stub::saveChatFont349(QStringLiteral("小"));
        // Saving the empty name does not erase the key: 小 from the line above is still there
        // afterwards.
        chat_font_store_349_stub::saveChatFont349(QString());
        QCOMPARE(chat_font_store_349_stub::loadChatFont349(), QStringLiteral("小"));
    }

    void rememberingSetsTheValueAndStoresTheName()
    {
        chat_font_349::ChatFontNotifier& font = chat_font_349::gChatFont349();
        // Puts the notifier at 12 before the spy listens. If an earlier value were already 20, the
        // step to 特大 would be no change and the spy would count nothing.
        chat_font_349::chatFontRemember349(QStringLiteral("普通"));
        QSignalSpy changed(&font, &chat_font_349::ChatFontNotifier::changed);

        chat_font_349::chatFontRemember349(QStringLiteral("特大"));
        QCOMPARE(font.value(), 20.0);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toReal(), 20.0);
        QCOMPARE(DesktopLocalStorage::value(QStringLiteral("kv_chat_font")), QStringLiteral("特大"));

        // The size in effect again: stored again, nobody told.
        DesktopLocalStorage::remove(QStringLiteral("kv_chat_font"));
        // The key was removed just before, so finding 特大 there again shows that this call wrote
        // it.
        chat_font_349::chatFontRemember349(QStringLiteral("特大"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(DesktopLocalStorage::value(QStringLiteral("kv_chat_font")), QStringLiteral("特大"));

        // A name outside the table changes nothing.
        chat_font_349::chatFontRemember349(QStringLiteral("巨大"));
        QCOMPARE(font.value(), 20.0);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(DesktopLocalStorage::value(QStringLiteral("kv_chat_font")), QStringLiteral("特大"));
    }
};

KORVANE_TEST(TestChatFont349)
#include "test_chat_font_349.moc"
