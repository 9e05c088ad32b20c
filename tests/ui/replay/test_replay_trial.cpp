#include "replay_fixture.h"
#include "../study/study_page_fixture.h"

#include "localservice/local_service.h"
#include "net/ai/kv_ai_state.h"
#include "net/api/server_addresses.h"
#include "net/study/kentou_client.h"
#include "support/dialog_probe.h"
#include "support/game_link_rig.h"
#include "support/settle.h"
#include "support/signed_in.h"
#include "support/test_registry.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_text_area.h"
#include "ui/replay/replay_board_area.h"
#include "ui/replay/replay_screen.h"
#include "ui/replay/replay_screen_state.h"
#include "ui/study/kt_button.h"
#include "ui/study/review_screen.h"
#include "ui/study/review_screen_state.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A ko on the upper left: the real game leaves black to play at (2, 1), which takes
// white's (1, 1); white may not take back at once.
std::unique_ptr<KentouSession> trialKoSession()
{
    const QList<QList<int>> points = {{1, 0}, {2, 0}, {0, 1}, {1, 1}, {1, 2}, {3, 1}, {8, 7}, {2, 2}};
    QList<Json> moves;
    for (int i = 0; i < points.size(); ++i)
        moves.append(Json::array({i % 2 ? "W" : "B", points[i][0], points[i][1]}));
    return std::make_unique<KentouSession>(9, QList<Pt>{}, QList<Pt>{}, moves);
}

QString trialLine(const ReplayScreenState& s)
{
    return kvjson::toQString(kvjson::dump(Json(s._trial)));
}

}  // namespace

class TestReplayTrial : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<KvNavigator> _navigator;
    QPointer<ReplayScreen> _screen;

    ReplayScreenState& state() { return _screen->state(); }

    void open(KentouSession* session, KentouClient* client = nullptr)
    {
        _navigator = std::make_unique<KvNavigator>();
        _navigator->resize(1000, 760);
        _navigator->push(new KvPage);
        ReplayScreenArgs args;
        args.size = 9;
        args.session = session;
        args.client = client;
        args.myName = u"taro"_s;
        _screen = new ReplayScreen(std::move(args));
        _navigator->push(_screen);
        _navigator->show();
        QVERIFY(QTest::qWaitForWindowExposed(_navigator.get()));
        spinEvents();
    }

    // Clicks the point drawn at (x, y) of the board as painted.
    void tapShown(int x, int y)
    {
        ReplayBoardArea* area = _screen->boardArea();
        const double side = std::min(area->width(), area->height());
        const double margin = 0.06 * side;
        const double pitch = (side - 2 * margin) / 8;
        const QPointF corner((area->width() - side) / 2, (area->height() - side) / 2);
        QTest::mouseClick(area, Qt::LeftButton, {}, (corner + QPointF(margin + x * pitch, margin + y * pitch)).toPoint());
    }

private slots:
    void init() { KvAiState::reset(); }
    void cleanup() { _navigator.reset(); }

    // Trial mode on a study's replay: a tap in white view plays the turned point, a
    // capture shows, a ko retaken at once is refused with the rules' text, パス and
    // 一手戻す work, and ">" drops the moves but keeps the mode.
    void trialMoves()
    {
        const std::unique_ptr<KentouSession> session = trialKoSession();
        open(session.get());
        QVERIFY(!studyButton(_screen, u"パス"_s));
        QTest::mouseClick(studyButton(_screen, u"試し打ち開始"_s), Qt::LeftButton);
        QCOMPARE(state()._note, u"盤をタップして試し打ち（取り/コウ/自殺手は自動判定）"_s);
        QVERIFY(studyButton(_screen, u"パス"_s) && studyButton(_screen, u"試し打ち終了"_s));
        QVERIFY(!studyButton(_screen, u"参考図として投稿"_s)->isEnabled());

        state()._setWhiteView(true);
        tapShown(0, 0);  // the top-left as shown is the bottom-right point
        QCOMPARE(trialLine(state()), uR"([["B",8,8]])"_s);
        QTest::mouseClick(studyButton(_screen, u"一手戻す"_s), Qt::LeftButton);
        QVERIFY(state()._trial.isEmpty());
        tapShown(6, 7);  // (2, 1) turned
        QCOMPARE(trialLine(state()), uR"([["B",2,1]])"_s);
        QCOMPARE(state()._board.value(1 + 9), 0);  // white's stone taken
        QCOMPARE(state()._boardView().board.value(80 - (1 + 9)), 0);
        tapShown(7, 7);  // (1, 1): the ko
        QCOMPARE(state()._note, u"コウ：すぐには取り返せません"_s);
        QCOMPARE(state()._trial.size(), 1);
        QTest::mouseClick(studyButton(_screen, u"パス"_s), Qt::LeftButton);
        QCOMPARE(trialLine(state()), uR"([["B",2,1],["W",null,null]])"_s);
        QVERIFY(studyButton(_screen, u"参考図として投稿"_s)->isEnabled());

        state()._go(state()._cursor - 1);
        QVERIFY(state()._trial.isEmpty());
        QVERIFY(state()._trialOn);
        QCOMPARE(state()._note, u"試し打ちを破棄しました（局面移動）"_s);
        QCOMPARE(state()._nextColor(), u"W"_s);
        state()._turnChoice = u"黒"_s;
        QCOMPARE(state()._nextColor(), u"B"_s);
    }

    // Off, trial mode's controls are not there at all: 検討投稿 follows 試し打ち開始 in the
    // row. The note line shows only with a note: the first move empties it and it goes.
    void trialControlsOnlyInTrialMode()
    {
        const std::unique_ptr<KentouSession> session = trialKoSession();
        open(session.get());
        const auto left = [this](const QString& text) {
            QWidget* b = studyButton(_screen, text);
            return b ? b->mapTo(_navigator.get(), QPoint()).x() : -1;
        };
        const auto right = [this](const QString& text) {
            QWidget* b = studyButton(_screen, text);
            return b ? b->mapTo(_navigator.get(), QPoint(b->width(), 0)).x() : -1;
        };
        const int gap = left(u"検討投稿"_s) - right(u"試し打ち開始"_s);
        QVERIFY2(gap >= 0 && gap < 16, qPrintable(QString::number(gap)));
        QTest::mouseClick(studyButton(_screen, u"試し打ち開始"_s), Qt::LeftButton);
        spinEvents();
        QLabel* note = nullptr;
        for (QLabel* label : _screen->findChildren<QLabel*>())
            if (label->text() == state()._note && label->isVisible())
                note = label;
        QVERIFY(note);
        const int boardBefore = _screen->boardArea()->height();
        tapShown(4, 4);
        QCOMPARE(state()._trial.size(), 1);
        QVERIFY(state()._note.isEmpty());
        spinEvents();
        QVERIFY(!note->isVisible());
        QVERIFY(_screen->boardArea()->height() >= boardBefore);
        QTest::mouseClick(studyButton(_screen, u"試し打ち終了"_s), Qt::LeftButton);
        spinEvents();
        QCOMPARE(left(u"検討投稿"_s) - right(u"試し打ち開始"_s), gap);
    }

    // Posted without a room while a figure is shown: the new figure hangs on it after the
    // cursor's move and shows to its end; the comment dialog stores the comment.
    void localPosts()
    {
        const std::unique_ptr<KentouSession> session = replaySession(20);
        open(session.get());
        state()._refNav(u"down"_s);  // v1: 3 moves after move 5
        state()._go(7);              // its 2nd move
        state()._toggleVarMode();
        state()._onTapBoard(QPointF(), QSizeF());  // off the board: nothing
        state()._trial = {Json::array({"B", 6, 7})};
        state()._textCtrl = u"  黒の狙い "_s;
        state()._rebuild();
        QTest::mouseClick(studyButton(_screen, u"参考図として投稿"_s), Qt::LeftButton);
        const RefNode* node = session->tree.node(u"v5"_s);
        QVERIFY(node);
        QCOMPARE(node->parent()->id(), u"v1"_s);
        QCOMPARE(node->fromMove, std::optional<int>(2));
        QCOMPARE(node->comment, u"黒の狙い"_s);
        QCOMPARE(state()._refId, std::optional<QString>(u"v5"_s));
        QCOMPARE(state()._cursor, 8);
        QCOMPARE(state()._max(), 8);
        QVERIFY(!state()._trialOn);
        QCOMPARE(state()._note, u"参考図 v5 を作成しました"_s);

        QTest::mouseClick(studyButton(_screen, u"検討投稿"_s), Qt::LeftButton);
        KvDialog* dialog = openDialog(_navigator.get());
        QVERIFY(dialog);
        QVERIFY(shownTexts(dialog).contains(u"検討投稿（8手目の局面コメント）"_s));
        dialog->findChild<KvTextArea*>()->setPlainText(u"ここが急所 "_s);
        QVERIFY(pressDialogButton(_navigator.get(), u"確認"_s));
        QVERIFY(waitUntil([&] { return session->comments.value(8) == u"ここが急所"_s; }));
        QCOMPARE(state()._note, u"検討コメントを保存しました"_s);
        QVERIFY(state()._feedLines().contains(u"ここが急所"_s));
    }

    // 作図 at the third own move of a figure, with a trial stone: the diagram page gets the
    // shown board with the stone, the moves up to the cursor and a numbered tail of 3.
    void diagramPage()
    {
        const std::unique_ptr<KentouSession> session = replaySession(20);
        open(session.get());
        state()._refNav(u"down"_s);  // v1: 3 moves after move 5
        state()._toggleVarMode();
        state()._trial = {Json::array({"W", 8, 8})};
        state()._rebuild();
        QTest::mouseClick(studyButton(_screen, u"作図"_s), Qt::LeftButton);
        auto* page = qobject_cast<ReviewScreen*>(_navigator->currentPage());
        QVERIFY(page);
        const ReviewScreenArgs& a = page->state().args();
        QVERIFY(a.diagramPage);
        QVERIFY(!a.kentouUrl);
        QCOMPARE(a.diagramTail, 3);
        QCOMPARE(a.moves.size(), 8);
        QCOMPARE(a.board.value(8 + 8 * 9), 2);
        QCOMPARE(a.uid, u"taro"_s);
    }

    // In a room: the figure goes out as acquire, add_variation and confirm, and the trial
    // stays until the room sends the own figure back; a refused post and another member's
    // figure leave it open. A comment of the cursor's position shows as soon as it comes.
    void roomPosts()
    {
        LocalService service;
        const std::optional<QString> token = startSignedIn(service);
        QVERIFY(token);
        const QString game = u"g35"_s;
        const std::unique_ptr<KentouSession> session = replaySession(20);
        Json moves = Json::array();
        for (const Json& m : session->moves)
            moves.push_back(m);
        service.studies().openRoom(game, Json{{"size", 9}, {"moves", moves}});
        const int hanako = service.studies().enter(game, u"hanako"_s, [](const Json&) {});
        session->tree = RefTree();

        KentouClient client(server_addresses::kentouUrlFromGameUrl(service.gameUrl()));
        int joined = 0;
        QObject::connect(&client, &KentouClient::events, &client, [&](const Json& e) {
            joined += e.value("type", "") == "joined";
        }, Qt::QueuedConnection);
        client.connect(game, QString(), *token, u"taro"_s);
        QVERIFY(QTest::qWaitFor([&] { return joined == 1; }, 5000));
        open(session.get(), &client);

        service.studies().actFor(hanako, Json{{"type", "acquire"}});
        state()._toggleVarMode();
        state()._trial = {Json::array({"B", 0, 1})};
        state()._postVariation();
        QCOMPARE(state()._note, u"参考図を投稿しました（配信で反映されます）"_s);
        QVERIFY(state()._posting);
        QVERIFY(QTest::qWaitFor([&] { return service.studies().received(game).join(u' ').contains(u"confirm"_s); }, 5000));
        QVERIFY(waitUntil([&] { return !state()._note.startsWith(u"参考図を投稿"_s); }));  // the room's refusal
        QVERIFY(state()._posting && state()._trialOn && state()._trial.size() == 1);

        service.studies().actFor(hanako, Json{{"type", "add_variation"}, {"parent", "R"},
                                              {"moves", Json::array({Json::array({"W", 1, 1})})}, {"from_move", 3}});
        service.studies().actFor(hanako, Json{{"type", "confirm"}});
        QVERIFY(waitUntil([&] { return session->tree.node(u"v1"_s) != nullptr; }));
        QVERIFY(state()._posting && state()._trial.size() == 1);

        const QStringList before = service.studies().received(game);
        state()._postVariation();
        QVERIFY(waitUntil([&] { return !state()._posting; }));
        QStringList sent = service.studies().received(game).mid(before.size());
        for (QString& frame : sent)
            frame = kvjson::stringOr(kvjson::parse(frame), "type");
        QCOMPARE(sent, (QStringList{u"acquire"_s, u"add_variation"_s, u"confirm"_s}));
        QCOMPARE(state()._refId, std::optional<QString>(u"v2"_s));
        QCOMPARE(session->tree.node(u"v2"_s)->fromMove, std::optional<int>(20));
        QVERIFY(!state()._trialOn && state()._trial.isEmpty());
        QCOMPARE(state()._note, u"参考図 v2 を作成しました"_s);

        state()._refId.reset();
        state()._go(12);
        service.studies().actFor(hanako, Json{{"type", "acquire"}});
        service.studies().actFor(hanako, Json{{"type", "set_comment"}, {"move_no", 12}, {"text", "急所"}});
        QVERIFY(waitUntil([&] { return state()._feedLines() == QStringList{u"急所"_s}; }));
        state().dispose();
    }
};

KORVANE_TEST(TestReplayTrial)
#include "test_replay_trial.moc"
