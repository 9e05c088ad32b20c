/*
 * Pins the contents of the chat menus and what choosing a size does. An operation row carries a
 * value text, and chooseSize takes such a text, answers a size for those that begin with size: and
 * moves the shared font notifier when the name is known. Texts and order are compared exactly, so
 * a change to the menu has to be made here too.
 */
#include "support/test_registry.h"
#include "util/chat/chat_font_349.h"
#include "util/chat/chat_menus.h"

#include <QTest>

class TestChatMenus : public QObject {
    Q_OBJECT
private slots:
    void greetingsInOrder()
    {
        QCOMPARE(chat_menus::greetings(),
                 (QStringList{"よろしくお願いします。", "ありがとうございました。", "お早うございます。", "今日は！",
                              "今晩は！", "初めまして。", "暫くです。", "さようなら。", "お休みなさい。",
                              "失礼します。"}));
    }

    void operationsInOrder()
    {
        const QList<chat_menus::ChatMenuItem>& items = chat_menus::operationItems();
        QCOMPARE(items.size(), 8);
        QCOMPARE(items[0].text, QStringLiteral("チャット文字サイズ"));
        QVERIFY(!items[0].enabled);
        QVERIFY(!items[0].value);
        const QStringList sizes{"小", "普通", "大", "特大"};
        for (int i = 0; i < 4; ++i) {
            // Row 1 + i holds size i: for i = 2, row 3 shows 大 behind an ideographic space, while
            // its value is size:大 without one, because the font table matches names exactly.
            QCOMPARE(items[1 + i].text, QString(QChar(0x3000)) + sizes[i]);
            QCOMPARE(items[1 + i].value, QStringLiteral("size:") + sizes[i]);
            QVERIFY(items[1 + i].enabled);
        }
        QVERIFY(items[5].divider);
        QCOMPARE(items[6].text, QStringLiteral("チャット保存"));
        QCOMPARE(items[6].value, QStringLiteral("save"));
        QCOMPARE(items[7].text, QStringLiteral("チャット削除"));
        QCOMPARE(items[7].value, QStringLiteral("clear"));
        QCOMPARE(chat_menus::kItemHeight, 48);
    }

    void sizeChoices()
    {
        // A value without the size: prefix is no size choice, so the answer is nullopt and not the
        // default of 12.
        QCOMPARE(chat_menus::chooseSize(QStringLiteral("save")), std::nullopt);
        QCOMPARE(chat_menus::chooseSize(QStringLiteral("size:特大")), 20.0);
        QCOMPARE(chat_font_349::gChatFont349().value(), 20.0);
        // An unknown name changes nothing and answers the default.
        QCOMPARE(chat_menus::chooseSize(QStringLiteral("size:巨大")), 12.0);
        // The answer was 12 while the notifier stays at 20, so the size in effect has to be read
        // from the notifier and not from the return value.
        QCOMPARE(chat_font_349::gChatFont349().value(), 20.0);
    }
};

KORVANE_TEST(TestChatMenus)
#include "test_chat_menus.moc"
