#include "support/test_registry.h"
#include "util/lesson/lesson_logic_227.h"

#include <QStringList>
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

    void noticeDialogBody()
    {
        QCOMPARE(lesson_logic_227::lessonNoticeDialogBody(3),
                 QStringLiteral("事務局からのお知らせが3件届いております。\n［〒対局］をお開きになって、お確かめくださいませ。"));
    }

    void logoutAskBody()
    {
        QCOMPARE(lesson_logic_227::lessonLogoutAskBody(3, 0).split(u'\n'),
                 (QStringList{QStringLiteral("ご退室になりますと、本日の指導枠3件の受付を終えます。"),
                              QStringLiteral("お申し込みは、まだ1件も入っておりません。"),
                              QStringLiteral("入室一覧の「定員」「空数」は、その指導枠のぶんが「―」になります。"),
                              QStringLiteral("★元には戻せません（もう一度ログインなさっても、受付は戻りません）。")}));
        QCOMPARE(lesson_logic_227::lessonLogoutAskBody(1, 2).split(u'\n').at(1),
                 QStringLiteral("すでにお申し込みの2件は、そのままお打ちいただけます（お知らせは出ません）。"));
    }
};

KORVANE_TEST(TestLessonLogic227)
#include "test_lesson_logic_227.moc"
