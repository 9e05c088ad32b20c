#include "support/test_registry.h"
#include "util/lesson/lesson_logic_227.h"

#include <QTest>

class TestLessonLogic227 : public QObject {
    Q_OBJECT
private slots:
    void telopNotice()
    {
        QCOMPARE(lesson_logic_227::lessonTelopNotice(2),
                 QStringLiteral("事務局からのお知らせが2件届いております。［〒対局］をお開きください。"));
        QCOMPARE(lesson_logic_227::lessonTelopNotice(12),
                 QStringLiteral("事務局からのお知らせが12件届いております。［〒対局］をお開きください。"));
    }
};

KORVANE_TEST(TestLessonLogic227)
#include "test_lesson_logic_227.moc"
