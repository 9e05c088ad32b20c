/*
 * Checks how a relay game is recognised and labelled, in three separate steps: a title is tested
 * for its leading tag and stripped of it, a game status is mapped to a stage, and a stage with the
 * selection state gives the tag's text, colour and weight. The steps are tested apart, so a wrong
 * mapping does not disturb the tag table.
 */
#include "support/test_registry.h"
#include "util/game/relay_stage_321.h"

#include <QTest>

using relay_stage_321::RelayStage;

class TestRelayStage321 : public QObject {
    Q_OBJECT
private slots:
    void relayTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("relay");
        QTest::addColumn<QString>("rest");
        QTest::newRow("relay") << QStringLiteral("【中継】名人戦 第一局") << true << QStringLiteral("名人戦 第一局");
        QTest::newRow("the tag alone") << QStringLiteral("【中継】") << true << QString();
        // This tag shares its first three characters with the relay tag, so the match has to
        // include the closing bracket.
        QTest::newRow("a stage tag is no relay title") << QStringLiteral("【中継中】名人戦") << false
                                                       << QStringLiteral("【中継中】名人戦");
        QTest::newRow("tag later in the title") << QStringLiteral("名人戦【中継】") << false
                                                << QStringLiteral("名人戦【中継】");
        // An empty title must pass through without being cut. QString compares null and empty as
        // equal, so either result is accepted.
        QTest::newRow("empty") << QString() << false << QString();
    }
    void relayTitles()
    {
        QFETCH(QString, title);
        QFETCH(bool, relay);
        QFETCH(QString, rest);
        QCOMPARE(relay_stage_321::isRelayTitle(title), relay);
        // The rest is asked for on ordinary titles too and must return them unchanged, so a caller
        // need not test the title first.
        QCOMPARE(relay_stage_321::relayTitleRest(title), rest);
    }

    // Only "finished" and "pregame" have stages of their own here; "negotiation" and even an empty
    // status fall back to live.
    void stageOfStatus()
    {
        QCOMPARE(relay_stage_321::relayStageOfStatus(QStringLiteral("finished")), RelayStage::done);
        QCOMPARE(relay_stage_321::relayStageOfStatus(QStringLiteral("pregame")), RelayStage::before);
        QCOMPARE(relay_stage_321::relayStageOfStatus(QStringLiteral("playing")), RelayStage::live);
        QCOMPARE(relay_stage_321::relayStageOfStatus(QStringLiteral("negotiation")), RelayStage::live);
        QCOMPARE(relay_stage_321::relayStageOfStatus(QString()), RelayStage::live);
    }

    // Selection changes the colour alone: text and weight stay the same within a stage, and only
    // live is bold.
    void tags_data()
    {
        QTest::addColumn<RelayStage>("stage");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<bool>("bold");
        QTest::newRow("before") << RelayStage::before << false << QStringLiteral("【中継前】") << 0xFF1565C0u << false;
        QTest::newRow("before, selected") << RelayStage::before << true << QStringLiteral("【中継前】") << 0xFF7FC4FFu
                                          << false;
        QTest::newRow("live") << RelayStage::live << false << QStringLiteral("【中継中】") << 0xFFC62828u << true;
        QTest::newRow("live, selected") << RelayStage::live << true << QStringLiteral("【中継中】") << 0xFFFF8A80u
                                        << true;
        QTest::newRow("done") << RelayStage::done << false << QStringLiteral("【中継終了】") << 0xFF4A4A4Au << false;
        // Colours are written as alpha, red, green, blue. Alpha 0xB3 is 179, and 179 / 255 is
        // about 0.70.
        QTest::newRow("done, selected: white at 70 %") << RelayStage::done << true << QStringLiteral("【中継終了】")
                                                       << 0xB3FFFFFFu << false;
    }
    void tags()
    {
        QFETCH(RelayStage, stage);
        QFETCH(bool, selected);
        QFETCH(QString, text);
        QFETCH(quint32, colour);
        QFETCH(bool, bold);
        const relay_stage_321::RelayTag tag = relay_stage_321::relayTag(stage, selected);
        QCOMPARE(tag.text, text);
        QCOMPARE(tag.colour, colour);
        QCOMPARE(tag.bold, bold);
    }
};

KORVANE_TEST(TestRelayStage321)
#include "test_relay_stage_321.moc"
