/*
 * Opens an observer's game room against a local service and checks what it passes on: saved
 * records, the replay page, the study, a community post and answers to invitations. open() builds
 * the service, the session, the screen and the navigator around them, finish() lets the server end
 * the game, and press() clicks a button of the room by its label. The dialog and snack bar helpers
 * then read what appeared, while files and posts are checked where they arrive. The screen uses
 * the session of the rig through a raw pointer, so the navigator has to go before the rig. The
 * memory of saved games outlives both and is reset between tests.
 */
#include "net/api/server_addresses.h"
#include "net/game/game_room.h"
#include "net/game/realtime_client.h"
#include "localservice/fault_script.h"
#include "support/dialog_probe.h"
#include "support/room_rig.h"
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_page.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/game/realtime_game_screen.h"
#include "ui/replay/replay_screen.h"
#include "ui/replay/replay_screen_state.h"
#include "ui/study/review_screen.h"
#include "ui/study/review_screen_state.h"
#include "util/json/json.h"
#include "util/store/kifu_save_once.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

class TestGameRoomHandOffs : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<RoomRig> _rig;
    std::unique_ptr<KvNavigator> _navigator;
    // Not owned here: the layout makes the screen a child of the page, and it goes when the page
    // does.
    RealtimeGameScreen* _screen = nullptr;
    // What the room told the lobby, in order, with an empty value written as "null", so that
    // opening and closing can be compared as one list.
    QStringList _activity;

    // The observer's board of a game in the official room, on a page of a navigator; with
    // `boards`, the community API answers them and the room may post.
    bool open(const QByteArray& boards = {})
    {
        _rig = std::make_unique<RoomRig>(0);
        if (!_rig->ready())
            return false;
        LocalService& service = *_rig->link.service;
        // The answer is scripted before the screen exists, so it is ready however early the room
        // asks for the boards.
        if (!boards.isEmpty())
            service.faults().script(u"/api/community/boards"_s, Fault::answerWith(200, boards));
        RealtimeGameArgs args;
        args.gameId = _rig->game;
        args.color = 0;
        args.roomName = u"公式対局室"_s;
        args.session = _rig->session.get();
        args.memberType = u"regular"_s;
        args.myName = _rig->link.watcher.name;
        args.token = _rig->link.watcherToken;
        // The room gets the address of the community API only when there are boards to answer
        // with; the other tests leave it unset.
        if (!boards.isEmpty())
            args.apiBase = service.generalBase();
        args.onActivity = [this](const std::optional<QString>& a) { _activity << a.value_or(u"null"_s); };
        _navigator = std::make_unique<KvNavigator>();
        _navigator->resize(1100, 760);
        auto* page = new KvPage;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        _screen = new RealtimeGameScreen(args);
        layout->addWidget(_screen);
        _navigator->push(page);
        _navigator->show();
        settle();
        return true;
    }

    void settle()
    {
        // A click can lead to a dialog, its layout and a paint, each posted by the one before, so
        // several passes are run.
        for (int i = 0; i < 8; ++i)
            QApplication::processEvents();
    }

    // The game ends by resignation with both end figures in its record.
    bool finish()
    {
        // One figure serves both sides: arg() replaces both places marked %1 in the text below, so
        // white and black get the same dead stone and the same score.
        const QString figure = uR"({"board":[0,1,2],"dead":[1],"inserted":[],"score":{"winner":"black","margin":1.5}})"_s;
        _rig->pushState([&](Json& state) {
            state["status"] = "finished";
            state["result"] = Json{{"winner", "black"}, {"reason", "resign"}};
            state["endgame"] = kvjson::parse(uR"({"three_set_figs":{"black":%1,"white":%1}})"_s.arg(figure));
        });
        // The new state travels over the connection, so the session has to show it before a caller
        // presses anything that depends on the finished game.
        return waitUntil([this] { return _rig->session->state() && _rig->session->state()->status == u"finished"_s; });
    }

    bool press(const QString& label)
    {
        // Pending updates run first, as they may be what shows or enables the button.
        settle();
        for (QPushButton* b : _screen->findChildren<QPushButton*>())
            if (b->text() == label && b->isVisible() && b->isEnabled()) {
                QTest::mouseClick(b, Qt::LeftButton);
                settle();
                return true;
            }
        return false;
    }

    QStringList dialogButtons() const
    {
        QStringList labels;
        // With no dialog open the list stays empty, so a comparison with expected labels fails
        // without a crash.
        if (KvDialog* d = openDialog(_navigator.get()))
            for (QPushButton* b : d->findChildren<QPushButton*>())
                labels << b->text();
        return labels;
    }

    QPushButton* snackAction() const
    {
        // Buttons without a text do not count as the action of the notice; nullptr means the
        // notice offers none.
        for (QPushButton* b : _navigator->snackBar()->findChildren<QPushButton*>())
            if (b->isVisible() && !b->text().isEmpty())
                return b;
        return nullptr;
    }

    static int filesIn(const QString& folder)
    {
        return int(QDir(folder).entryList({u"*.sgf"_s}, QDir::Files).size());
    }

private slots:
    void cleanup()
    {
        // The screen in the navigator holds a raw pointer to the session in the rig, so this order
        // must stay.
        _navigator.reset();
        _rig.reset();
        _activity.clear();
        // The games already saved are remembered outside these objects, so a later test would
        // otherwise find its game marked as saved.
        KifuSaveOnce::resetForTests();
    }

    // The record, white's figure and black's are listed; once downloaded, the next dialog
    // shows 保存済み, one press arms it and the next writes another set.
    void savingOnceThenAgain()
    {
        StoreSandbox sandbox;
        // The dialog offers ダウンロード only where a download folder exists, so the folder is made
        // before the room opens.
        QVERIFY(QDir().mkpath(sandbox.downloads()));
        KifuSaveOnce::resetForTests();
        QVERIFY(open());
        QVERIFY(finish());
        QVERIFY(press(u"保存"_s));
        QStringList texts = shownTexts(openDialog(_navigator.get()));
        QVERIFY(texts.contains(u"ファイル名（3）："_s));
        QVERIFY(texts.filter(u"_白終局案.sgf"_s).size() == 1);
        // White's figure has to be listed before black's. The size check above ensures that
        // first() has something to return.
        QVERIFY(texts.indexOf(texts.filter(u"_白終局案.sgf"_s).first()) < texts.indexOf(texts.filter(u"_黒終局案.sgf"_s).first()));
        QCOMPARE(dialogButtons(), QStringList({u"了解"_s, u"コピー"_s, u"ダウンロード"_s}));
        QVERIFY(pressDialogButton(_navigator.get(), u"ダウンロード"_s));
        QCOMPARE(filesIn(sandbox.downloads()), 3);

        QVERIFY(press(u"保存"_s));
        QVERIFY(shownTexts(openDialog(_navigator.get())).contains(u"この対局の棋譜は保存済みです。同じ対局は1組だけ落とします。"_s));
        // This press writes nothing. It only changes the text and brings ダウンロード back, which is why
        // the count below is still 3.
        QVERIFY(pressDialogButton(_navigator.get(), u"保存済み"_s));
        QVERIFY(shownTexts(openDialog(_navigator.get()))
                    .contains(u"もう一度押すと、同じ棋譜をもう1組落とします（ファイル名に（1）が付きます）。"_s));
        QCOMPARE(filesIn(sandbox.downloads()), 3);
        QVERIFY(pressDialogButton(_navigator.get(), u"ダウンロード"_s));
        // The second set gets names of its own and overwrites nothing: 3 + 3 = 6.
        QCOMPARE(filesIn(sandbox.downloads()), 6);
    }

    // A write that fails leaves the game unsaved; without a download folder only 了解 and
    // コピー are offered.
    void failedWriteAndNoFolder()
    {
        {
            StoreSandbox sandbox;
            // A folder nothing can be written into, whoever runs the test.
            QVERIFY(QDir().mkpath(sandbox.path(u"profile"_s)));
            // /proc accepts no new files even from the superuser, whereas a folder with its write
            // permission removed would still accept them from one.
            QVERIFY(QFile::link(u"/proc"_s, sandbox.downloads()));
            KifuSaveOnce::resetForTests();
            QVERIFY(open());
            QVERIFY(finish());
            QVERIFY(press(u"保存"_s));
            QVERIFY(pressDialogButton(_navigator.get(), u"ダウンロード"_s));
            QVERIFY(press(u"保存"_s));
            // Saving may be remembered only after the files are written. Otherwise this failure
            // would hide the game behind 保存済み, with nothing on the disk.
            QVERIFY(!shownTexts(openDialog(_navigator.get())).contains(u"この対局の棋譜は保存済みです。同じ対局は1組だけ落とします。"_s));
            QCOMPARE(dialogButtons().last(), u"ダウンロード"_s);
            QVERIFY(pressDialogButton(_navigator.get(), u"了解"_s));
        }
        // Qt Test calls cleanup() only between test functions, so the second half calls it by hand
        // to get a new room after the sandbox has gone.
        cleanup();
        QVERIFY(open());
        QVERIFY(finish());
        QVERIFY(press(u"保存"_s));
        QCOMPARE(dialogButtons(), QStringList({u"了解"_s, u"コピー"_s}));
    }

    // 再生 hands the header and, only once finished, the AI reference; 検討 opens the live
    // study and tells the lobby while it is open.
    void replayAndStudy()
    {
        QVERIFY(open());
        QVERIFY(press(u"再生"_s));
        auto* replay = qobject_cast<ReplayScreen*>(_navigator->currentPage());
        QVERIFY(replay);
        QCOMPARE(replay->state().args().header.black, _rig->link.black.name);
        QCOMPARE(replay->state().args().title, u"公式対局室"_s);
        // The game is still running here, so no AI reference may be handed over. The same button
        // is pressed again after finish() below.
        QVERIFY(!replay->state().args().aiRef);
        _navigator->pop();
        settle();

        QVERIFY(press(u"検討"_s));
        auto* study = qobject_cast<ReviewScreen*>(_navigator->currentPage());
        QVERIFY(study);
        QCOMPARE(study->state().args().launch, ReviewLaunch::observe);
        QCOMPARE(study->state().args().phase, u"live"_s);
        // A missing address becomes an empty string, so it shows as a failed comparison and is not
        // read from an empty optional.
        QCOMPARE(study->state().args().kentouUrl.value_or(QString()), server_addresses::kentouUrlFromGameUrl(_rig->link.url()));
        QVERIFY(_screen->room().reviewOpen());
        QCOMPARE(_activity, QStringList{u"kentou"_s});
        _navigator->pop();
        // The room learns of the closed study through events, so this is waited for before the
        // second entry of the activity list is compared.
        QVERIFY(waitUntil([this] { return !_screen->room().reviewOpen(); }));
        QCOMPARE(_activity, QStringList({u"kentou"_s, u"null"_s}));

        QVERIFY(finish());
        QVERIFY(press(u"再生"_s));
        // Each press opens a new page and the earlier one was popped, so the pointer has to be
        // fetched again.
        replay = qobject_cast<ReplayScreen*>(_navigator->currentPage());
        QVERIFY(replay && replay->state().args().aiRef);
        QCOMPARE(replay->state().args().aiRef->gameId, _rig->game);
    }

    // One board shows as コーナー：name; the title keeps to 25 characters; the body holds
    // the game's information and the note; only a path of the site gets the link.
    void posting()
    {
        QVERIFY(open(R"({"boards":[{"key":"kifu","name":"棋譜ひろば"}],"can_post":true})"));
        LocalService& service = *_rig->link.service;
        QVERIFY(finish());
        // The boards come with an answer over HTTP. Until it has arrived the room has no form to
        // post with.
        QVERIFY(waitUntil([this] { return _screen->room().communityForm().has_value(); }));
        QVERIFY(press(u"転送"_s));
        KvDialog* dialog = openDialog(_navigator.get());
        QVERIFY(dialog);
        const QStringList texts = shownTexts(dialog);
        QVERIFY(texts.contains(u"コーナー：棋譜ひろば"_s));
        QVERIFY(texts.filter(u"コルヴァン対局"_s).size() == 1);
        auto* title = dialog->findChild<QLineEdit*>();
        // The closing bracket must survive the limit, so a long title has to be shortened inside
        // the brackets and not at its end.
        QVERIFY(title && title->text().size() <= 25 && title->text().endsWith(u"）"_s));
        auto* note = dialog->findChild<QPlainTextEdit*>();
        QVERIFY(note);
        note->setPlainText(u"好局でした"_s);
        QVERIFY(pressDialogButton(_navigator.get(), u"確認"_s));
        // The post is read from the service, so what was really sent is compared and not what the
        // dialog showed.
        QVERIFY(waitUntil([&] { return service.community().posts().size() == 1; }));
        const Json post = service.community().posts().first();
        QCOMPARE(kvjson::stringOr(post, "board"), u"kifu"_s);
        QVERIFY(kvjson::stringOr(post, "body").contains(u"好局でした"_s));
        QVERIFY(kvjson::stringOr(post, "kifu").startsWith(u";SZ[9]"_s));
        QVERIFY(waitUntil([this] { return _navigator->snackBar()->currentText() == u"投稿しました。"_s; }));
        QVERIFY(snackAction() && snackAction()->text() == u"コミュニティで見る"_s);
        // Takes the first notice away, so that the text waited for below can come only from the
        // second post.
        _navigator->snackBar()->dismissCurrent();

        // Another host's address ("//other.example/x", written in two pieces that moc
        // does not take for a comment).
        service.faults().script(u"/api/community/post"_s,
                                Fault::answerWith(200, "{\"ok\":true,\"message\":\"送りました\",\"url\":\"/" "/other.example/x\"}"));
        QVERIFY(press(u"転送"_s));
        QVERIFY(pressDialogButton(_navigator.get(), u"確認"_s));
        QVERIFY(waitUntil([this] { return _navigator->snackBar()->currentText() == u"送りました"_s; }));
        // An address that begins with two slashes names another host although it also begins with
        // a slash, so a test for one leading slash would not be enough.
        QVERIFY(!snackAction());
    }

    // An invitation opens the study at once, but none while one is open.
    void invitations()
    {
        QVERIFY(open());
        int heard = 0;
        // The context object of the connection: it is destroyed before heard, and the lambda that
        // refers to heard is disconnected with it.
        QObject counter;
        connect(&_rig->session->client(), &RealtimeClient::reviewInvites, &counter, [&heard] { ++heard; });
        const auto invite = [this] {
            _rig->link.games().sendRaw(_rig->game, uR"({"type":"review_invite","by":"白石花子","phase":"post"})"_s);
        };
        invite();
        QVERIFY(waitUntil([this] { return qobject_cast<ReviewScreen*>(_navigator->currentPage()) != nullptr; }));
        auto* study = qobject_cast<ReviewScreen*>(_navigator->currentPage());
        QVERIFY(study->state().args().asInvitee);
        QCOMPARE(study->state().args().launch, ReviewLaunch::postgameObserve);
        const int pages = int(_navigator->pages().size());
        invite();
        // Both invitations must have arrived before the pages are counted; otherwise the count
        // would be unchanged simply because nothing had come yet.
        QVERIFY(waitUntil([&heard] { return heard == 2; }));
        settle();
        QCOMPARE(int(_navigator->pages().size()), pages);
        _navigator->pop();
        QVERIFY(waitUntil([this] { return !_screen->room().reviewOpen(); }));
        // The refusal lasts only while a study is open: once it is closed, the same invitation
        // opens one again.
        invite();
        QVERIFY(waitUntil([this] { return qobject_cast<ReviewScreen*>(_navigator->currentPage()) != nullptr; }));
    }
};

KORVANE_TEST(TestGameRoomHandOffs)
#include "test_game_room_hand_offs.moc"
