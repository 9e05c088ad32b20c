/*
 * Drives the viewer page through a real client against the local service, with a clock the tests
 * advance by hand. A test stages the game or scripts a fault on the game's path first, then opens
 * the page, since opening is what sends the request. The count of requests on that path tells how
 * far the viewer got: 1 means the snapshot was asked for, 2 that the rank labels were asked for
 * too. Displayed text is read back through label object names, so expectations are compared with
 * what the page shows as well as with its state.
 */
#include "localservice/local_service.h"
#include "net/mail/mail_anticipation_client.h"
#include "support/await_outcome.h"
#include "support/test_registry.h"
#include "ui/frame/kv_navigator.h"
#include "ui/mail/mail_anticipation_screen.h"
#include "util/json/json.h"

#include "mail_page_fixture.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Doubles as the marker of an unanswered request: tests wait for the message to differ from it, so
// it must match the viewer's text exactly.
const QString kViewerLoading = u"読み込み中…"_s;

// A finished-looking position of a 19 × 19 game: a few stones of both colours.
Json viewerMoves()
{
    // Eight moves with the colours alternating give four stones each and capture nothing, which is
    // what the counts of 4 and 4 and the move number 8 rely on.
    return kvjson::parse(QByteArrayView("[[3,3],[15,15],[3,15],[15,3],[9,9],[10,10],[2,16],[16,2]]"));
}

}  // namespace

// The viewer against the local service: what it shows before, after and instead of the
// game's snapshot, and that nothing moves it but its two ways out.
class TestMailAnticipationScreen : public QObject {
    Q_OBJECT
private:
    MailPageFixture f;
    // Turns null by itself once the page is destroyed, which is how the closing tests see that it
    // has gone. The helpers that read labels dereference it, so they may be called only while the
    // page is open.
    QPointer<MailAnticipationScreen> _viewer;

    QString gamePath() const { return u"/api/mail/games/%1"_s.arg(f.game); }
    // Counts requests that reached the service, answered or not, so a delayed or never answered
    // one is already included.
    int requests() const { return f.service->faults().count(gamePath()); }

    // Opens as black (1) or white (2). The names swap along with the colour, so kMe is the black
    // player in both cases.
    void open(int colour = 1)
    {
        MailAnticipationArgs args;
        args.client = f.client.get();
        args.gameId = f.game;
        args.colour = colour;
        args.ownName = colour == 1 ? MailPageFixture::kMe : MailPageFixture::kThem;
        args.opponentName = colour == 1 ? MailPageFixture::kThem : MailPageFixture::kMe;
        _viewer = new MailAnticipationScreen(args);
        f.navigator->push(_viewer);
    }
    // Opened and read: the snapshot and the rank labels both answered.
    bool openAndRead(int colour = 1)
    {
        open(colour);
        // The second request is counted on arrival, before its answer is back, hence the separate
        // wait for the labels. The first wait failing skips the second.
        return QTest::qWaitFor([&] { return _viewer->snapshot() && requests() == 2; })
               && QTest::qWaitFor([&] { return !_viewer->rankLabels().isEmpty(); });
    }
    QString value(const QString& key) const
    {
        const QLabel* label = _viewer->findChild<QLabel*>(key);
        // A missing label comes back as a readable marker, so the comparison fails with the name
        // of the absent row instead of crashing on null.
        return label ? label->text() : u"<missing %1>"_s.arg(key);
    }
    QStringList playerValues(int colour) const
    {
        QStringList values;
        // The order is part of the contract: callers take コミ by index 1 and the four clock rows
        // with mid(3).
        for (const QString& row : {u"段級位"_s, u"コミ"_s, u"ハマ"_s, u"持ち時間"_s, u"秒読み"_s, u"秒読み回数"_s, u"残り時間"_s})
            values << value(QString::number(colour) + u':' + row);
        return values;
    }
    QStringList infoValues() const
    {
        QStringList values;
        for (const QString& row : {u"置石"_s, u"持ち時間"_s, u"対局時間"_s, u"手数"_s})
            values << value(u"info:"_s + row);
        return values;
    }
    // A request of the same client answered: one the viewer would have sent before it (a
    // rank request after a failure or after closing) has reached the service by then.
    bool settled()
    {
        const auto beat = awaitOutcome(f.client->beat(f.game, 1));
        return beat && beat->ok();
    }

private slots:
    // Qt Test runs this before every data row as well, so each row starts with a fresh service,
    // request count and window.
    void init() { QVERIFY(f.start(19, u"friendly"_s, {760, 620})); }
    void cleanup() { f.stop(); }

    // Before the answer: the starting values of every row; then the snapshot fills them.
    void beforeAndAfterTheAnswer()
    {
        QVERIFY(f.service->mailGames().stage(f.game, Json{{"moves", viewerMoves()}}));
        // The delay runs on the fixture's clock, so the loading state holds for as long as the
        // checks below need, until the clock is advanced.
        f.service->faults().script(gamePath(), Fault::late(5'000));
        open();
        QVERIFY(QTest::qWaitFor([&] { return requests() == 1; }));
        QCOMPARE(_viewer->message(), kViewerLoading);
        QCOMPARE(value(u"message"_s), kViewerLoading);
        QCOMPARE(_viewer->boardSize(), 9);
        QCOMPARE(_viewer->board(), QList<int>(81, 0));
        QCOMPARE(value(u"status"_s), QString());
        QCOMPARE(infoValues(), (QStringList{u"0"_s, u"0時間0分"_s, QString(), u"0"_s}));
        const QStringList blackBefore{QString(), u"6.0"_s, u"0"_s, u"00時間00分00秒"_s, u"—"_s, u"0回"_s, u"00:00:00"_s};
        QCOMPARE(playerValues(1), blackBefore);
        QStringList whiteBefore = blackBefore;
        // Komi is the one row whose starting value differs between the colours.
        whiteBefore[1] = u"0.0"_s;
        QCOMPARE(playerValues(2), whiteBefore);
        QCOMPARE(f.navigator->findChildren<QPushButton*>().last()->text(), u"終了"_s);
        f.shot("mail_viewer_loading.png");

        // Releases the delayed snapshot; the rank request follows from it, so waiting for the
        // labels covers both answers.
        f.clock->advance(5'000);
        QVERIFY(QTest::qWaitFor([&] { return !_viewer->rankLabels().isEmpty(); }));
        QCOMPARE(requests(), 2);
        QCOMPARE(_viewer->message(), QString());
        QCOMPARE(_viewer->boardSize(), 19);
        QCOMPARE(_viewer->board().count(1), 4);
        QCOMPARE(_viewer->board().count(2), 4);
        QCOMPARE(value(u"status"_s), u"棋譜再現（手数 8）"_s);
        QCOMPARE(value(u"1:コミ"_s), u"6.5"_s);
        QCOMPARE(value(u"2:コミ"_s), u"0.0"_s);
        QCOMPARE(value(u"1:段級位"_s), u"初段"_s);
        QCOMPARE(value(u"1:name"_s), MailPageFixture::kMe);
        QCOMPARE(value(u"2:name"_s), MailPageFixture::kThem);
        f.shot("mail_viewer_shown.png");
    }

    // The rows of a shown game by its clocks and state.
    void shownRows_data()
    {
        QTest::addColumn<QByteArray>("stage");
        QTest::addColumn<QStringList>("info");
        QTest::addColumn<QStringList>("black");  // 持ち時間, 秒読み, 秒読み回数, 残り時間
        QTest::addColumn<QStringList>("white");
        const auto row = [](const char* name, const char* stage, const QStringList& info, const QStringList& black,
                            const QStringList& white) { QTest::newRow(name) << QByteArray(stage) << info << black << white; };
        // The remaining time is main plus periods × consider_sec: black 0 + 5 × 60 = 300 s, white
        // 3600 + 300 = 3900 s. The game's own 持ち時間 shows the larger main time of the two.
        row("mochi",
            R"({"komi":6,"clock":{"black":{"main":0,"periods":5},"white":{"main":3600,"periods":5},"consider_sec":60}})",
            {u"0"_s, u"1時間0分"_s, u"制限（秒読み60秒）"_s, u"0"_s},
            {u"00時間00分00秒"_s, u"60秒"_s, u"5回"_s, u"00:05:00"_s},
            {u"01時間00分00秒"_s, u"60秒"_s, u"5回"_s, u"01:05:00"_s});
        // Both sides expect the same remaining time although black has 600 s of main time and
        // white none: 30 + 3 × 30 = 120 s.
        row("nhk without extra",
            R"({"clock":{"black":{"main":600,"periods":3},"white":{"main":0,"periods":3},"consider_sec":30,)"
            R"("extra_sec":0,"time_method":"nhk"}})",
            {u"0"_s, u"0時間10分"_s, u"制限（秒読み30秒）"_s, u"0"_s},
            {u"00時間10分00秒"_s, u"30秒／手"_s, u"3回"_s, u"00:02:00"_s},
            {u"00時間00分00秒"_s, u"30秒／手"_s, u"3回"_s, u"00:02:00"_s});
        // With extra time the periods count at 60 s each: 30 + 3 × 60 = 210 s, shown as 00:03:30.
        row("nhk with extra",
            R"({"clock":{"black":{"main":0,"periods":3},"white":{"main":0,"periods":3},"consider_sec":30,)"
            R"("extra_sec":60,"time_method":"nhk"}})",
            {u"0"_s, u"0時間0分"_s, u"制限（秒読み30秒）"_s, u"0"_s},
            {u"00時間00分00秒"_s, u"30秒／手＋考慮60秒"_s, u"3回"_s, u"00:03:30"_s},
            {u"00時間00分00秒"_s, u"30秒／手＋考慮60秒"_s, u"3回"_s, u"00:03:30"_s});
        // A main time of -1 means no limit. One such side makes the whole game 無制限, while the
        // other still shows its own clock: 7200 + 2 × 30 = 7260 s.
        row("a timeless side",
            R"({"clock":{"black":{"main":-1,"periods":0},"white":{"main":7200,"periods":2},"consider_sec":30}})",
            {u"0"_s, u"2時間0分"_s, u"無制限"_s, u"0"_s},
            {u"無制限"_s, u"—"_s, u"—"_s, u"無制限"_s},
            {u"02時間00分00秒"_s, u"30秒"_s, u"2回"_s, u"02:01:00"_s});
        // Without byo-yomi seconds the bracketed part is dropped from 制限 and the 秒読み row shows a
        // dash.
        row("consider 0",
            R"({"clock":{"black":{"main":60,"periods":0},"white":{"main":60,"periods":0},"consider_sec":0}})",
            {u"0"_s, u"0時間1分"_s, u"制限"_s, u"0"_s},
            {u"00時間01分00秒"_s, u"—"_s, u"0回"_s, u"00:01:00"_s},
            {u"00時間01分00秒"_s, u"—"_s, u"0回"_s, u"00:01:00"_s});
        // Leaving out periods and consider_sec gives the same rows as zeros. The minutes are cut,
        // not rounded: 100 s reads 0時間1分 above but 00時間01分40秒 in the player's row.
        row("finished",
            R"({"moves":[[3,3],[4,4],[5,5]],"status":"finished","result":{"reason":"resign","winner":"black"},)"
            R"("clock":{"black":{"main":100},"white":{"main":100}}})",
            {u"0"_s, u"0時間1分"_s, u"制限"_s, u"3"_s},
            {u"00時間01分40秒"_s, u"—"_s, u"0回"_s, u"00:01:40"_s},
            {u"00時間01分40秒"_s, u"—"_s, u"0回"_s, u"00:01:40"_s});
        // Passes, written as [-1,-1], count as moves, so one stone and two passes make 3.
        row("under negotiation",
            R"({"moves":[[3,3],[-1,-1],[-1,-1]],"status":"negotiation","clock":{"black":{"main":100},"white":{"main":100}}})",
            {u"0"_s, u"0時間1分"_s, u"制限"_s, u"3"_s},
            {u"00時間01分40秒"_s, u"—"_s, u"0回"_s, u"00:01:40"_s},
            {u"00時間01分40秒"_s, u"—"_s, u"0回"_s, u"00:01:40"_s});
    }
    void shownRows()
    {
        QFETCH(QByteArray, stage);
        QFETCH(QStringList, info);
        QFETCH(QStringList, black);
        QFETCH(QStringList, white);
        QVERIFY(f.service->mailGames().stage(f.game, kvjson::parse(QByteArrayView(stage))));
        // Opened as white, to show that the rows go by stone colour and not by which side is the
        // viewer's own.
        QVERIFY(openAndRead(2));
        QCOMPARE(infoValues(), info);
        // Skips 段級位, コミ and ハマ, leaving the four clock rows that the data columns list.
        QCOMPARE(playerValues(1).mid(3), black);
        QCOMPARE(playerValues(2).mid(3), white);
        QCOMPARE(value(u"status"_s), u"棋譜再現（手数 "_s + info.at(3) + u"）"_s);
        QCOMPARE(_viewer->message(), QString());
        QCOMPARE(f.navigator->findChildren<QPushButton*>().size(), 1);  // 終了 alone
    }

    // A failed snapshot: the message alone, the empty 9 × 9 board, no rank request.
    void failedSnapshot_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        const QString unreachable = u"同期失敗：いまサーバーにつながりませんでした。少し時間をおいて、もう一度お試しください。"_s;
        QTest::newRow("a refusal with its reason")
            << 409 << QByteArray(R"({"ok":false,"reason":"対局が見つかりません。"})") << u"同期失敗：対局が見つかりません。"_s;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>busy</html>") << unreachable;
        QTest::newRow("no snapshot") << 200 << QByteArray(R"({"ok":true})") << unreachable;
        // Size 19 needs 361 points and the board holds 3, so the snapshot is refused as a whole.
        QTest::newRow("a board of another size")
            << 200 << QByteArray(R"({"ok":true,"snapshot":{"size":19,"komi":6,"board":[0,0,0],"status":"playing",)"
                                 R"("captures":{},"clock":{"black":{},"white":{}},"time":{}}})")
            << unreachable;
        // Here the one point does match size 1, so the size itself has to be what is refused.
        QTest::newRow("a size beyond the board")
            << 200 << QByteArray(R"({"ok":true,"snapshot":{"size":1,"komi":6,"board":[0],"status":"playing",)"
                                 R"("captures":{},"clock":{"black":{},"white":{}},"time":{}}})")
            << unreachable;
    }
    void failedSnapshot()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        f.service->faults().script(gamePath(), Fault::answerWith(status, body));
        open();
        QVERIFY(QTest::qWaitFor([&] { return _viewer->message() != kViewerLoading; }));
        QCOMPARE(_viewer->message(), message);
        QCOMPARE(value(u"message"_s), message);
        QVERIFY(!_viewer->snapshot());
        QCOMPARE(_viewer->board(), QList<int>(81, 0));
        QCOMPARE(value(u"status"_s), QString());
        // Without this the count below could pass simply because a stray rank request had not
        // arrived yet.
        QVERIFY(settled());
        QCOMPARE(requests(), 1);
    }

    // Closing before the answer: the late answer changes nothing and asks nothing more.
    void closedBeforeTheAnswer()
    {
        f.service->faults().script(gamePath(), Fault::late(3'000));
        open();
        QVERIFY(QTest::qWaitFor([&] { return requests() == 1; }));
        auto* back = _viewer->findChild<QToolButton*>();
        QVERIFY(back && back->text() == u"戻る"_s);
        back->click();
        // The page must be destroyed before the clock moves on, otherwise the answer would reach a
        // living viewer and the test would prove nothing.
        QVERIFY(QTest::qWaitFor([&] { return !_viewer; }));
        f.clock->advance(3'000);
        QVERIFY(settled());
        QCOMPARE(requests(), 1);
        // The page beneath the viewer is the one left.
        QCOMPARE(f.navigator->pages().size(), 1);
    }

    // No answer at all: the viewer keeps loading; 終了 still leaves.
    void noAnswer()
    {
        f.service->faults().script(gamePath(), Fault::never());
        open();
        QVERIFY(QTest::qWaitFor([&] { return requests() == 1; }));
        QCOMPARE(_viewer->message(), kViewerLoading);
        f.navigator->findChildren<QPushButton*>().last()->click();
        QVERIFY(QTest::qWaitFor([&] { return !_viewer; }));
    }

    // Presses, drags and releases on the board change nothing.
    void pressesChangeNothing()
    {
        QVERIFY(f.service->mailGames().stage(f.game, Json{{"moves", viewerMoves()}}));
        QVERIFY(openAndRead());
        const QList<int> before = _viewer->board();
        // Finds the board by position, so the point depends on the window size set in init(); the
        // presses below are in that widget's own coordinates.
        QWidget* board = _viewer->childAt(100, 200);
        QVERIFY(board);
        QTest::mousePress(board, Qt::LeftButton, {}, QPoint(60, 60));
        QTest::mouseMove(board, QPoint(120, 120));
        QTest::mouseRelease(board, Qt::LeftButton, {}, QPoint(120, 120));
        QTest::mouseClick(board, Qt::RightButton, {}, QPoint(80, 80));
        QCOMPARE(_viewer->board(), before);
        QCOMPARE(_viewer->message(), QString());
        // Still the two requests from opening: no press has sent another.
        QCOMPARE(requests(), 2);
        QCOMPARE(f.navigator->currentPage(), _viewer.data());
    }
};

KORVANE_TEST(TestMailAnticipationScreen)
#include "test_mail_anticipation_screen.moc"
