/*
 * Checks the label shown for each member type and the window title built from an optional page
 * name.
 */
#include "messages/korvane_messages.h"
#include "support/test_registry.h"

#include <QTest>

class TestKorvaneMessages : public QObject {
    Q_OBJECT
private slots:
    void memberTypeLabel_data()
    {
        // The column type is std::optional<QString>, and Qt Test requires the streamed type to
        // match, so each row wraps its text explicitly.
        QTest::addColumn<std::optional<QString>>("type");
        QTest::addColumn<QString>("label");
        QTest::newRow("regular") << std::optional<QString>("regular") << "正会員";
        QTest::newRow("special") << std::optional<QString>("special") << "特別会員";
        QTest::newRow("pro") << std::optional<QString>("pro") << "プロ会員";
        QTest::newRow("kids") << std::optional<QString>("kids") << "キッズ会員";
        QTest::newRow("mail_member") << std::optional<QString>("mail_member") << "「ルカノ」会員";
        QTest::newRow("porume_member") << std::optional<QString>("porume_member") << "ぽるめ会員";
        QTest::newRow("free") << std::optional<QString>("free") << "自由会員";
        // An unrecognised type gets the same general label as a missing one, so a new type still
        // shows something readable.
        QTest::newRow("unknown") << std::optional<QString>("gold") << "会員";
        QTest::newRow("none") << std::optional<QString>() << "会員";
    }
    void memberTypeLabel()
    {
        QFETCH(std::optional<QString>, type);
        QFETCH(QString, label);
        QCOMPARE(korvane_messages::memberTypeLabel(type), label);
    }

    void title()
    {
        QCOMPARE(korvane_messages::kvTitle(QStringLiteral("ログイン")), QStringLiteral("コルヴァン － ログイン"));
        // A null string and an empty optional both give the bare name, without a dangling
        // separator.
        QCOMPARE(korvane_messages::kvTitle(QString()), QStringLiteral("コルヴァン"));
        QCOMPARE(korvane_messages::kvTitle(std::nullopt), QStringLiteral("コルヴァン"));
    }
};

KORVANE_TEST(TestKorvaneMessages)
#include "test_korvane_messages.moc"
