#include "engine/review_275.h"
#include "support/test_registry.h"

#include <QTest>

class TestReview275 : public QObject {
    Q_OBJECT
private slots:
    void spansFromNoneToEighteen()
    {
        const QList<int> spans = review_275::ktSpanChoices();
        QCOMPARE(spans.size(), 19);
        for (int i = 0; i < spans.size(); ++i)
            QCOMPARE(spans[i], i);
    }
    void aNewListEveryCall()
    {
        QList<int> first = review_275::ktSpanChoices();
        first.clear();
        QCOMPARE(review_275::ktSpanChoices().size(), 19);
    }
};

KORVANE_TEST(TestReview275)
#include "test_review_275.moc"
