/*
 * Checks the texts shown for replay speed, move time and auto end seconds, and the lists of values
 * offered for them. The label rows call the label functions while the table is built, so labels()
 * only compares two finished strings. The list tests pin contents as well as order, and
 * withCurrent() is tried with values inside and outside a list.
 */
#include "support/test_registry.h"
#include "util/store/env_settings_choices.h"

#include <QTest>

namespace choices = env_settings_choices;

class TestEnvSettingsChoices : public QObject {
    Q_OBJECT
private slots:
    void labels_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        QTest::newRow("replay, whole") << choices::replaySpeedLabel(1.0) << "1.0";
        QTest::newRow("replay, half") << choices::replaySpeedLabel(2.5) << "2.5";
        QTest::newRow("replay, large whole") << choices::replaySpeedLabel(12.0) << "12.0";
        // 0.75 is not among replaySpeeds(), yet both decimals must show; rounding to one decimal
        // would give a wrong speed.
        QTest::newRow("replay, stored oddity") << choices::replaySpeedLabel(0.75) << "0.75";
        QTest::newRow("move time, whole") << choices::moveInvalidLabel(1.0) << "1";
        QTest::newRow("move time, shortest") << choices::moveInvalidLabel(0.15) << "0.15";
        QTest::newRow("move time, tenth") << choices::moveInvalidLabel(0.3) << "0.3";
        QTest::newRow("auto end, one digit") << choices::autoEndLabel(3) << "03";
        QTest::newRow("auto end, two digits") << choices::autoEndLabel(12) << "12";
        QTest::newRow("auto end, zero") << choices::autoEndLabel(0) << "00";
    }
    void labels()
    {
        QFETCH(QString, label);
        QFETCH(QString, expected);
        QCOMPARE(label, expected);
    }

    void lists()
    {
        QCOMPARE(choices::replaySpeeds(), (QList<double>{1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0}));
        QCOMPARE(choices::moveInvalidSecs(), (QList<double>{0.15, 0.2, 0.25, 0.3, 0.4, 0.5, 0.6, 0.7}));
        QCOMPARE(choices::guideAutoEndSecs(), (QList<int>{3, 4, 5, 6, 7, 8, 9, 10}));
        QCOMPARE(choices::boardSizeLabels(),
                 (QStringList{"558*586", "649*681", "717*755", "796*838", "895*940"}));
    }

    void currentValueFirstWhenNotOffered()
    {
        // 12 is not offered, so it goes in front and eight entries become nine. 5 is offered, so
        // the list comes back unchanged, with no duplicate and no new order.
        QCOMPARE(choices::withCurrent(choices::guideAutoEndSecs(), 12), (QList<int>{12, 3, 4, 5, 6, 7, 8, 9, 10}));
        QCOMPARE(choices::withCurrent(choices::guideAutoEndSecs(), 5), choices::guideAutoEndSecs());
        QCOMPARE(choices::withCurrent(choices::moveInvalidSecs(), 1.0).first(), 1.0);
        QCOMPARE(choices::withCurrent(choices::moveInvalidSecs(), 0.3).size(), 8);
    }
};

KORVANE_TEST(TestEnvSettingsChoices)
#include "test_env_settings_choices.moc"
