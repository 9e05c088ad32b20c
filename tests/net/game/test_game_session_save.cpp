/*
 * Plays games between a black GameSession and a bare white client on a local service, then checks
 * which record files the session writes, under what names, with what text and notice, and what the
 * saved-records registry says afterwards. A saving test makes its StoreSandbox before the session,
 * joins, attaches its signal spies and then calls playToTheEnd, since a spy misses signals sent
 * before it exists. The last test plays nothing and hands a hand-made state to buildAutoSaveKifu.
 */
#include "engine/sgf_writer.h"
#include "net/game/game_session.h"
#include "net/game/realtime_client.h"
#include "support/game_link_rig.h"
#include "support/session_rig.h"
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/store/kifu_save_once.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kSavedNotice = u"対局棋譜を自動保存しました。"_s;
// White's name, black's name, the day and the time of the first move.
const QString kBase = u"白石花子_黒石太郎_2026_1028_0905"_s;

// Sorted by name, to be compared as a whole with recordNames; a folder that does not exist gives
// an empty list.
QStringList savedFiles(const StoreSandbox& box)
{
    return QDir(box.downloads()).entryList(QDir::Files, QDir::Name);
}

QString savedText(const StoreSandbox& box, const QString& name)
{
    QFile file(QDir(box.downloads()).filePath(name));
    // A file that cannot be opened reads as empty text, so a check that some text is absent proves
    // something only beside one that other text is present.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList recordNames(const QString& base)
{
    // In the order of QDir::Name: the dot sorts before the underscore, and 白 before 黒.
    return QStringList({base + u".sgf"_s, base + u"_白終局案.sgf"_s, base + u"_黒終局案.sgf"_s});
}

}  // namespace

// Games of the local service played to their end, saved in a temporary Downloads folder.
// One service for the whole class, so that every game has an id of its own: the
// saved-records registry lives for the process.
class TestGameSessionSave : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<GameLinkRig> _rig;

    QString newGame()
    {
        GameSetup setup;
        setup.size = 9;
        return _rig->newGame(setup);
    }

    // Two moves, two passes, both 完了, black presents the count and white approves it:
    // white wins by komi.
    bool playToTheEnd(GameSession& black, const QString& game)
    {
        // White is a plain client without a GameSession, so the files found later come from
        // black's session. Its line closes when this function returns.
        RealtimeClient white(_rig->url());
        white.connect(game, 2, _rig->white.name, _rig->whiteToken);
        // Follows the game in black's state, so a step is sent after the one before has taken
        // effect; a move sent too early would be out of turn.
        const auto reached = [&black](const std::function<bool(const GameState&)>& done) {
            return waitUntil([&] { return black.state() && done(*black.state()); });
        };
        if (!waitUntil([&] { return _rig->games().lines(game) >= 2; }))
            return false;
        black.client().sendMove(2, 2, 1);
        if (!reached([](const GameState& s) { return s.moveNo == 1; }))
            return false;
        white.sendMove(6, 6, 1);
        if (!reached([](const GameState& s) { return s.moveNo == 2; }))
            return false;
        black.client().sendPass(1, 1);
        if (!reached([](const GameState& s) { return s.moveNo == 3; }))
            return false;
        white.sendPass(1, 1);
        if (!reached([](const GameState& s) { return s.status == u"negotiation"_s; }))
            return false;
        black.client().egPropose();
        white.egPropose();
        if (!reached([](const GameState& s) { return s.endgame && s.endgame->egState == u"calculated"_s; }))
            return false;
        // The side that confirms is the proposer and the side that admits ends the game, which
        // decides the kind of end file written for each colour.
        black.client().egConfirm();
        if (!reached([](const GameState& s) { return s.endgame && s.endgame->egState == u"proposed"_s; }))
            return false;
        white.egAdmit();
        return reached([](const GameState& s) { return s.status == u"finished"_s; });
    }

private slots:
    void initTestCase()
    {
        _rig = std::make_unique<GameLinkRig>();
        QVERIFY(_rig->listening);
    }
    void cleanupTestCase() { _rig.reset(); }

    void finishedGameIsSavedOnceForThePlayers()
    {
        StoreSandbox box;
        // With this folder in place the records go here; without it, as in
        // firstGameOfAFreshHomeIsSaved, they go to home/Downloads.
        QVERIFY(QDir().mkpath(box.downloads()));
        const QString game = newGame();
        auto black = joinedSession(*_rig, game, 1);
        auto watcher = joinedSession(*_rig, game, 0);
        QVERIFY(black && watcher);
        QSignalSpy blackNotices(black.get(), &GameSession::info);
        QSignalSpy watcherNotices(watcher.get(), &GameSession::info);
        QVERIFY(playToTheEnd(*black, game));

        // No wait comes first: the save and its notice must be done by the time black's state
        // reads finished.
        QCOMPARE(blackNotices.count(), 1);
        QCOMPARE(blackNotices.at(0).at(0).toString(), kSavedNotice);
        QVERIFY(KifuSaveOnce::saved(KifuSaveOnce::netKey(game)));
        QCOMPARE(savedFiles(box), recordNames(kBase));

        const QString record = savedText(box, kBase + u".sgf"_s);
        const Json result = *black->state()->result;
        // One stone each surrounds nothing, so the sides are level on the board and komi alone
        // makes the 6.5.
        QCOMPARE(kvjson::dump(result), R"({"reason":"score","winner":"white","margin":6.5})");
        QVERIFY(record.startsWith(u"(;GM[1]FF[4]CA[UTF-8]AP[KorVaneGo]SZ[9]KM[6.5]EV[コルヴァン]GN[コルヴァン]"
                                  u"PB[黒石太郎]PW[白石花子]DT[2026-10-28]RE["_s + SgfWriter::resultSgf(result) + u']'));
        // 令和 counts 2019 as year 1, so 2026 is year 8. The two passes are left out of the move
        // count, which gives 2手完.
        QVERIFY(record.contains(u"C[コルヴァン\n　　白石花子\n先：黒石太郎\n黒：6目半込み出し\n対局日：令和8年10月28日\n"
                                u"2手完：白6目半勝]"_s));
        // Coordinates count from zero as letters, so 2,2 is cc and 6,6 is gg; a pass has an empty
        // value.
        QVERIFY(record.endsWith(u";B[cc];W[gg];B[];W[])"_s));
        // White approved black's proposal: white's own end position, black's figure.
        const QString whiteEnd = savedText(box, kBase + u"_白終局案.sgf"_s);
        QVERIFY(whiteEnd.contains(u"AB[cc]AW[gg]"_s));
        QVERIFY(!whiteEnd.contains(u"C["_s));
        const QString blackEnd = savedText(box, kBase + u"_黒終局案.sgf"_s);
        QVERIFY(blackEnd.contains(u"EV[コルヴァン]"_s));
        QVERIFY(blackEnd.contains(u"AB[cc]AW[gg]"_s));
        QVERIFY(blackEnd.contains(u"2手完：白6目半勝"_s));

        // The watcher saves nothing.
        QVERIFY(waitUntil([&] { return watcher->finished(); }));
        // The wait above is needed because the watcher gets the final state on a line of its own,
        // perhaps later than black does.
        QVERIFY(!watcher->autoSaved());
        QCOMPARE(watcherNotices.count(), 0);

        // Nor does a later session of either player.
        for (int colour : {1, 2}) {
            auto later = joinedSession(*_rig, game, colour);
            QVERIFY(later);
            QSignalSpy notices(later.get(), &GameSession::info);
            QVERIFY(later->finished());
            // True although this session wrote nothing: the registry, shared within the process,
            // already had the game, for white as for black.
            QVERIFY(later->autoSaved());
            QCOMPARE(notices.count(), 0);
        }
        QCOMPARE(savedFiles(box), recordNames(kBase));
    }

    // A record that could not be written is not marked saved: the next session of the
    // game saves it.
    void failedWriteLeavesTheGameToALaterSession()
    {
        // Not even root can create a file in /proc, so the write fails whoever runs the test.
        if (!QFileInfo(u"/proc"_s).isDir())
            QSKIP("needs a folder where nothing can be created");
        StoreSandbox box;
        QVERIFY(QDir().mkpath(box.path(u"profile"_s)));
        QVERIFY(QFile::link(u"/proc"_s, box.downloads()));
        const QString game = newGame();
        auto first = joinedSession(*_rig, game, 1);
        QVERIFY(first);
        QSignalSpy firstNotices(first.get(), &GameSession::info);
        QVERIFY(playToTheEnd(*first, game));
        // The flag is set even when the write failed; whether a record was written is told by the
        // registry, checked below.
        QVERIFY(first->autoSaved());
        QCOMPARE(firstNotices.count(), 0);
        QVERIFY(!KifuSaveOnce::saved(KifuSaveOnce::netKey(game)));
        // Ended before the folder is mended, so what is found afterwards was written by the later
        // session.
        first.reset();

        QVERIFY(QFile::remove(box.downloads()));
        QVERIFY(QDir().mkpath(box.downloads()));
        auto later = joinedSession(*_rig, game, 1);
        QVERIFY(later);
        // The game was over when this session joined and nothing is awaited here, so the save must
        // have happened during the join.
        QVERIFY(KifuSaveOnce::saved(KifuSaveOnce::netKey(game)));
        QCOMPARE(savedFiles(box), recordNames(kBase));
    }

    // A fresh home has no download folder: the first finished game makes it and is saved.
    void firstGameOfAFreshHomeIsSaved()
    {
        StoreSandbox box;
        const QString userDownloads = box.path(u"home/Downloads"_s);
        QVERIFY(!QFileInfo::exists(userDownloads));
        const QString game = newGame();
        auto black = joinedSession(*_rig, game, 1);
        QVERIFY(black);
        QSignalSpy notices(black.get(), &GameSession::info);
        QVERIFY(playToTheEnd(*black, game));
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), kSavedNotice);
        QVERIFY(KifuSaveOnce::saved(KifuSaveOnce::netKey(game)));
        QCOMPARE(QDir(userDownloads).entryList(QDir::Files, QDir::Name), recordNames(kBase));
    }

    void noDownloadFolderWritesNothingAndMarksNothing()
    {
        StoreSandbox box;
        // A plain file under the folder's name keeps the folder from being made.
        QFile inTheWay(box.path(u"home/Downloads"_s));
        QVERIFY(inTheWay.open(QIODevice::WriteOnly));
        inTheWay.close();
        const QString game = newGame();
        auto black = joinedSession(*_rig, game, 1);
        QVERIFY(black);
        QSignalSpy notices(black.get(), &GameSession::info);
        QVERIFY(playToTheEnd(*black, game));
        QVERIFY(black->autoSaved());
        QCOMPARE(notices.count(), 0);
        QVERIFY(!KifuSaveOnce::saved(KifuSaveOnce::netKey(game)));
    }

    // The files built from a state: names, handicap, the relay label, both kinds of end
    // files, and the colour words for players without names.
    void autoSaveFiles()
    {
        auto session = joinedSession(*_rig, newGame(), 0);
        QVERIFY(session);
        // Coordinates count from zero, and an entry with a colour alone is a pass. The setup
        // stones come in another order than in the record, which lists them by point: cc, ee, gg.
        session->applyHonpu(Json{{"moves", Json::array({Json::array({"W", 2, 6}), Json::array({"B", 6, 2}),
                                                         Json::array({"W"})})},
                                 {"size", 9},
                                 {"setup_black", Json::array({Json::array({2, 2}), Json::array({6, 6}),
                                                              Json::array({4, 4})})}});
        GameState state;
        state.status = u"finished"_s;
        state.size = 9;
        state.komi = 0;
        state.room = 9;
        state.eventTitle = u"【中継中】　名人戦"_s;
        state.isRelay = true;
        state.result = Json{{"reason", "resign"}, {"winner", "white"}};
        QList<QPair<QString, QString>> files = session->buildAutoSaveKifu(state);
        // Without an endgame there is just the game record. The names come without the .sgf
        // ending.
        QCOMPARE(files.size(), 1);
        const QString base = u"白_黒_2026_1028_0905"_s;
        QCOMPARE(files[0].first, base);
        const QString& record = files[0].second;
        // The 【中継中】 of the title becomes 【中継】 and the wide space after it is dropped.
        QVERIFY(record.contains(u"KM[0]EV[コルヴァン　【中継】名人戦]"_s));
        QVERIFY(record.contains(u"PB[黒]PW[白]DT[2026-10-28]RE["_s + SgfWriter::resultSgf(*state.result) + u']'));
        QVERIFY(record.contains(u"HA[3]AB[cc][ee][gg]"_s));
        QVERIFY(record.contains(u"\n三子：黒\nコミなし\n"_s));
        QVERIFY(record.contains(u"\n2手完：白中押勝]"_s));

        EndgameSnapshot endgame;
        EndFigure figure;
        // 81 points row by row; index 0 is the corner aa. Its stone is black and dead, so it
        // appears as AB and again as the mark MA.
        figure.board = QList<int>(81, 0);
        figure.board[0] = 1;
        figure.dead = {0};
        endgame.threeSetFigWhite = figure;
        endgame.threeSetBlack = QList<int>(81, 2);
        state.endgame = endgame;
        files = session->buildAutoSaveKifu(state);
        QCOMPARE(files.size(), 3);
        QCOMPARE(files[1].first, base + u"_白終局案"_s);
        QVERIFY(files[1].second.contains(u"AB[aa]MA[aa]"_s));
        QCOMPARE(files[2].first, base + u"_黒終局案"_s);
        QVERIFY(files[2].second.contains(u"AW[aa][ba]"_s));
        // A side with neither adds no file.
        state.endgame->threeSetBlack.reset();
        QCOMPARE(session->buildAutoSaveKifu(state).size(), 2);
    }
};

KORVANE_TEST(TestGameSessionSave)
#include "test_game_session_save.moc"
