#include "localservice/study_member.h"
#include "review_fixture.h"
#include "support/settle.h"
#include "study_page_fixture.h"
#include "support/test_registry.h"
#include "ui/study/kt_button.h"
#include "ui/study/review_screen.h"
#include "ui/study/review_tabs.h"
#include "ui/study/review_screen_state.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The texts of the labels under the page that are shown, top to bottom, with "*" after
// a bold one.
QStringList layoutLabels(const QWidget* root)
{
    QList<QLabel*> labels = root->findChildren<QLabel*>();
    std::stable_sort(labels.begin(), labels.end(), [root](QLabel* a, QLabel* b) {
        return a->mapTo(root, QPoint()).y() < b->mapTo(root, QPoint()).y();
    });
    QStringList out;
    for (const QLabel* label : labels)
        if (label->isVisibleTo(root) && !label->text().isEmpty())
            out << label->text() + (label->font().bold() ? u"*"_s : QString());
    return out;
}

}  // namespace

class TestReviewScreenLayout : public QObject {
    Q_OBJECT
private:
    ReviewRoomFixture _f;
    QPointer<ReviewScreen> _screen;

    StudySide& studies() { return _f.rig->service->studies(); }

    // A room study of the rig's game for its black player, shown and joined.
    void open(QSize size)
    {
        _f.navigator->resize(size);
        _screen = _f.open(_f.blackArgs(true), [](ReviewScreen& s) { return s.state()._client->role() == u"join"; });
        QVERIFY(_screen);
    }

    ReviewScreenState& state() { return _screen->state(); }

private slots:
    void init() { QVERIFY(_f.start(QSize(640, 480))); }
    void cleanup()
    {
        _f.stop();
    }

    // The body is the wide row from 740 pixels on and the column below.
    void bodyByWidth_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("wide");
        QTest::newRow("1100") << QSize(1100, 760) << true;
        QTest::newRow("740") << QSize(740, 760) << true;
        QTest::newRow("739") << QSize(739, 760) << false;
        QTest::newRow("700 × 900") << QSize(700, 900) << false;
    }
    void bodyByWidth()
    {
        QFETCH(QSize, size);
        QFETCH(bool, wide);
        open(size);
        QCOMPARE(_screen->width(), size.width());
        QCOMPARE(_screen->wide(), wide);
        // The reference list is the 系図 tab.
        QTest::mouseClick(_screen->tabs()->tab(3), Qt::LeftButton);
        const QStringList labels = layoutLabels(_screen);
        QCOMPARE(labels.value(0), u"コルヴァン − 自由対局室 − 検討画面*"_s);
        QVERIFY(labels.contains(u"（参考図はまだありません）"_s));
        const QString shot = qEnvironmentVariable("KORVANE_SHOTS");
        if (!shot.isEmpty())
            _screen->grab().save(u"%1/review_%2x%3.png"_s.arg(shot).arg(size.width()).arg(size.height()));
    }

    // Reference rows: the current line marked and bold; a tap while not holding the
    // right changes the own view only. With the right the tool row offers 確定 and 解除.
    void referenceRows()
    {
        open(QSize(1100, 760));
        StudyMember other(studies(), _f.game, u"花子"_s);
        const auto line = [](int n) {
            Json moves = Json::array();
            for (int i = 0; i < n; ++i)
                moves.push_back(Json::array({i % 2 ? "W" : "B", i, 4}));
            return moves;
        };
        other.hold();
        other.send(Json{{"type", "add_variation"}, {"parent", "R"}, {"moves", line(3)}, {"comment", ""}});
        QVERIFY(waitUntil([&] { return state()._sess.tree.node(u"v1"_s); }));
        other.send(Json{{"type", "add_variation"}, {"parent", "v1"}, {"moves", line(12)}, {"comment", ""}});
        QVERIFY(waitUntil([&] { return state()._sess.tree.node(u"v2"_s); }));
        other.release();
        QVERIFY(waitUntil([&] { return state()._sigState == u"free"; }));
        spinEvents();
        QTest::mouseClick(_screen->tabs()->tab(3), Qt::LeftButton);
        QStringList labels = layoutLabels(_screen);
        QVERIFY2(labels.contains(u"　v1  01-00-00-00　3手"_s), qPrintable(labels.join(u'|')));
        QVERIFY2(labels.contains(u"▶v2  01-01-00-00　12手*"_s), qPrintable(labels.join(u'|')));

        const int sent = int(studies().received(_f.game).size());
        QLabel* first = nullptr;
        for (QLabel* label : _screen->findChildren<QLabel*>())
            if (label->text().endsWith(u"3手"_s))
                first = label;
        QVERIFY(first);
        QTest::mouseClick(first, Qt::LeftButton);
        spinEvents();
        QCOMPARE(state()._theme, u"v1"_s);
        QVERIFY(layoutLabels(_screen).contains(u"▶v1  01-00-00-00　3手*"_s));
        QCOMPARE(studies().received(_f.game).size(), sent);

        QVERIFY(studyButton(_screen, u"権限"_s)->isEnabled());
        QVERIFY(!studyButton(_screen, u"確定"_s)->isEnabled());
        QTest::mouseClick(studyButton(_screen, u"権限"_s), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return state()._held(); }));
        spinEvents();
        QVERIFY(studyButton(_screen, u"解除"_s)->isEnabled());
        QVERIFY(studyButton(_screen, u"確定"_s)->isEnabled());
        QVERIFY(layoutLabels(_screen).contains(u"7*"_s));
        _f.rig->clock->advance(1000);
        QVERIFY(layoutLabels(_screen).contains(u"6*"_s));
        const QString shot = qEnvironmentVariable("KORVANE_SHOTS");
        if (!shot.isEmpty())
            _screen->grab().save(u"%1/review_refs.png"_s.arg(shot));
        state().dispose();
    }
};

KORVANE_TEST(TestReviewScreenLayout)
#include "test_review_screen_layout.moc"
