#include "localservice/study_member.h"
#include "review_fixture.h"
#include "support/settle.h"
#include "study_page_fixture.h"
#include "support/test_registry.h"
#include "ui/study/kt_button.h"
#include "ui/study/kt_ref_list.h"
#include "ui/study/review_screen.h"
#include "ui/study/review_tabs.h"
#include "ui/study/review_screen_state.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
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

// The rows of the reference list, with "*" after a bold one.
QStringList layoutRefRows(const ReviewScreen* screen)
{
    QStringList out;
    const KtRefList* list = screen->refList();
    for (qsizetype i = 0; i < list->rowCount(); ++i)
        out << list->rowText(i) + (list->rowBold(i) ? u"*"_s : QString());
    return out;
}

// The line of the 情報 tab that counts the reference lines.
QString layoutRefCount(ReviewScreen* screen)
{
    for (const QLabel* label : screen->tabs()->panel(0)->findChildren<QLabel*>())
        if (label->text().startsWith(u"参考図："))
            return label->text();
    return {};
}

// Counts the children a widget is given.
class LayoutChildCount : public QObject {
public:
    explicit LayoutChildCount(QWidget* watched) { watched->installEventFilter(this); }
    int added = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        added += event->type() == QEvent::ChildAdded;
        return false;
    }
};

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
        _f.rig->clock->advance(0);
        QStringList rows = layoutRefRows(_screen);
        QCOMPARE(rows, QStringList({u"　v1  01-00-00-00　3手"_s, u"▶v2  01-01-00-00　12手*"_s}));
        QVERIFY(_screen->refList()->view()->isVisibleTo(_screen));

        const int sent = int(studies().received(_f.game).size());
        KtRefList* list = _screen->refList();
        QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(0).center());
        spinEvents();
        QCOMPARE(state()._theme, u"v1"_s);
        QCOMPARE(layoutRefRows(_screen), QStringList({u"▶v1  01-00-00-00　3手*"_s, u"　v2  01-01-00-00　12手"_s}));
        QCOMPARE(studies().received(_f.game).size(), sent);

        QVERIFY(studyButton(_screen, u"権限"_s)->isEnabled());
        QVERIFY(!studyButton(_screen, u"確定"_s)->isEnabled());
        QTest::mouseClick(studyButton(_screen, u"権限"_s), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return state()._held(); }));
        _f.frame();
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

    // A burst of the room's events changes the state at once, and the screen follows it
    // once, on its next update. The reference list makes no widget per line: neither for
    // the lines of the burst nor when another line is shown.
    void burstFollowsOnce()
    {
        open(QSize(1100, 760));
        QTest::mouseClick(_screen->tabs()->tab(3), Qt::LeftButton);
        auto* refs = qobject_cast<QScrollArea*>(_screen->tabs()->panel(3));
        QVERIFY(refs && refs->widget());
        LayoutChildCount children(refs->widget());
        StudyMember other(studies(), _f.game, u"花子"_s);
        other.hold();
        constexpr int kLines = 30;
        for (int i = 1; i <= kLines; ++i)
            other.send(Json{{"type", "add_variation"},
                            {"parent", i == 1 ? std::string("R") : "v" + std::to_string(i - 1)},
                            {"moves", Json::array({Json::array({i % 2 ? "B" : "W", i % 9, i / 9})})},
                            {"comment", ""}});
        QVERIFY(waitUntil([&] { return state()._sess.tree.nodes().size() == kLines + 1; }));
        spinEvents();
        QCOMPARE(state()._theme, u"v30"_s);
        QCOMPARE(layoutRefCount(_screen), u"参考図：0図"_s);
        _f.rig->clock->advance(0);
        QCOMPARE(layoutRefCount(_screen), u"参考図：30図"_s);

        for (int i = 0; i < 10; ++i) {
            state()._refNav(u"up"_s);
            _f.frame();
        }
        QCOMPARE(state()._theme, u"v20"_s);
        QCOMPARE(children.added, 0);
        state().dispose();
    }
    // The message line closes the column, under the composer: brown, 13-point, hidden
    // while empty; a new text takes the place of the last.
    void messageLine()
    {
        open(QSize(1100, 760));
        QLabel* line = _screen->notice();
        QVERIFY(line);
        state()._notice.clear();
        _f.frame();
        QVERIFY(!line->isVisibleTo(_screen));

        state()._openConjMenu();
        _f.frame();
        QVERIFY(line->isVisibleTo(_screen));
        QCOMPARE(line->text(), u"［権限］を取得してください"_s);
        QCOMPARE(line->palette().color(QPalette::WindowText), QColor(0x6D, 0x4C, 0x41));
        QCOMPARE(line->font().pointSize(), 13);
        const auto top = [this](const QWidget* w) { return w->mapTo(_screen, QPoint()).y(); };
        QVERIFY(top(_screen->tabs()) < top(_screen->texts()));
        QVERIFY(top(_screen->texts()) + _screen->texts()->height() <= top(line));
        QCOMPARE(line->width(), _screen->texts()->width());

        state()._refresh();
        _f.frame();
        QVERIFY(line->text() != u"［権限］を取得してください"_s);
        QCOMPARE(layoutLabels(_screen).count(line->text()), 1);
        state().dispose();
    }
};

KORVANE_TEST(TestReviewScreenLayout)
#include "test_review_screen_layout.moc"
