/*
 * Drives the local study rooms through members that send JSON commands and keep what they receive,
 * then compares those messages with the expected text. Every test gets a new rig with its own
 * service, game and open room, so ids and labels start from the beginning each time. Time moves
 * only when a test advances the rig's clock, which lets the edit right be checked to the
 * millisecond. The last test leaves the rig's service aside and joins a second one through the
 * real client.
 */
#include "localservice/scripted_seat.h"
#include "localservice/study_member.h"
#include "net/study/kentou_client.h"
#include "support/study_rig.h"
#include "support/test_registry.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Messages are compared as dumped text, so the order of the keys counts as well as their values.
QStringList sideTexts(const QList<Json>& messages)
{
    QStringList texts;
    for (const Json& message : messages)
        texts << kvjson::toQString(kvjson::dump(message));
    return texts;
}

}  // namespace

// The local study room, as far as the link's tests lean on it.
class TestStudySide : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<GameLinkRig> _rig;
    QString _game;

    // The reference belongs to the current rig and is good only until cleanup.
    StudySide& studies() { return _rig->service->studies(); }

private slots:
    // Qt calls this before each test. The room is opened here with a 9 x 9 board and no stones or
    // moves.
    void init()
    {
        _rig = std::make_unique<GameLinkRig>();
        QVERIFY(_rig->listening);
        _game = _rig->newGame();
        studies().openRoom(_game, Json{{"size", 9}, {"setup_black", Json::array()}, {"setup_white", Json::array()},
                                       {"moves", Json::array()}});
    }
    // Members are locals of the tests and are gone by now, so nothing still refers to the rooms
    // when the rig goes.
    void cleanup() { _rig.reset(); }

    // One holder at a time for 7 seconds on the program's clock; a touch starts them
    // again; another member's ask is answered to it alone.
    void editRight()
    {
        StudyMember a(studies(), _game, u"甲"_s);
        StudyMember b(studies(), _game, u"乙"_s);
        a.send(Json{{"type", "acquire"}});
        b.send(Json{{"type", "acquire"}});
        _rig->clock->advance(6000);
        // At 6000 ms the touch moves the end of the right from 7000 to 13000. The touch and
        // confirm of b do not prolong it, and both are told 7 seconds because a has only just
        // renewed.
        a.send(Json{{"type", "touch"}});
        b.send(Json{{"type", "touch"}});
        b.send(Json{{"type", "confirm"}});
        // This reaches 12999, the last millisecond of the right; the next step of 1 ends it.
        _rig->clock->advance(6999);
        QCOMPARE(studies().table(_game)->holder(), u"甲"_s);
        _rig->clock->advance(1);
        QCOMPARE(studies().table(_game)->holder(), std::nullopt);
        QCOMPARE(sideTexts(b.receivedOf("signal")),
                 QStringList({R"({"type":"signal","state":"busy","holder":"甲","remaining":7})",
                              R"({"type":"signal","state":"busy","holder":"甲","remaining":7})",
                              R"({"type":"signal","state":"busy","holder":"甲","remaining":7})",
                              R"({"type":"signal","state":"free","remaining":0})"}));
        // Three fits one each for the acquire, the touch and the release, with nothing for the
        // three asks of b.
        QCOMPARE(a.receivedOf("signal").size(), 3);
    }

    // Edits need the right; a watch-only member never gets it.
    void editsNeedTheRight()
    {
        StudyGrants watching;
        watching.watchOnly = true;
        studies().setGrants(_game, u"見学"_s, watching);
        StudyMember member(studies(), _game, u"甲"_s);
        StudyMember watcher(studies(), _game, u"見学"_s);
        // Sent before hold, so it is turned down for lack of the right.
        member.send(Json{{"type", "set_comment"}, {"move_no", 1}, {"text", "x"}});
        watcher.send(Json{{"type", "acquire"}});
        // The watcher asked first. Had that ask been granted, the member could not take the right
        // here, and the next two errors would be about the right as well.
        member.hold();
        // R is the root and not a variation, so it cannot be deleted even by the holder.
        member.send(Json{{"type", "delete_variation"}, {"id", "R"}, {"from_move", 0}});
        member.send(Json{{"type", "op"}, {"op", {{"act", "spin"}}}});
        QCOMPARE(sideTexts(member.receivedOf("error")),
                 QStringList({R"({"type":"error","error":"操作権限がありません"})",
                              R"({"type":"error","error":"参考図が存在しません"})",
                              R"({"type":"error","error":"unknown_op"})"}));
        QCOMPARE(sideTexts(watcher.receivedOf("error")),
                 QStringList({R"({"type":"error","error":"検討見学の方は操作できません。"})"}));
    }

    // Labels take the room's next letter of their case; a cascade clears the label and
    // every later letter of its case.
    void labelsAndCascades()
    {
        StudyMember member(studies(), _game, u"甲"_s);
        member.hold();
        // The op carries no label text, since the room chooses the letter. pos is only the key the
        // symbols are filed under: no line v1 is ever added to this room.
        const auto label = [&](const char* kind, int x) {
            member.send(Json{{"type", "op"}, {"op", {{"act", "label"}, {"kind", kind}, {"point", {x, 0}}, {"pos", "v1"}}}});
        };
        label("big", 0);
        label("small", 1);
        label("big", 2);
        label("big", 3);
        // The point holds B, so B at (2,0) and C at (3,0) go. A comes before it, and the small a
        // has a count of its own, so both stay.
        member.send(Json{{"type", "op"}, {"op", {{"act", "del_cascade"}, {"point", {2, 0}}, {"pos", "v1"}}}});
        const QStringList ops = sideTexts(member.receivedOf("op"));
        // Four labels and one cascade: the sender gets its own ops back, completed by the room,
        // and learns the chosen letters that way.
        QCOMPARE(ops.size(), 5);
        QVERIFY(ops[0].endsWith(uR"("label":"A"}})"_s));
        QVERIFY(ops[1].endsWith(uR"("label":"a"}})"_s));
        QVERIFY(ops[3].endsWith(uR"("label":"C"}})"_s));
        QCOMPARE(ops[4], uR"({"type":"op","op":{"act":"del_cascade","point":[2,0],"pos":"v1","points":[[2,0],[3,0]]}})"_s);
        // The snapshot shows that the cascade changed the room's stored state too, not just the
        // message it sent out.
        QCOMPARE(kvjson::dumpBytes(studies().table(_game)->snapshot()["symbols"]),
                 QByteArray(R"({"pos":{"v1":{"symbols":{"0,0":{"t":"LB","label":"A"},"1,0":{"t":"LB","label":"a"}}}}})"));
    }

    // Lines get the room's ids; a shortening keeps what the line has.
    void linesAndShortening()
    {
        StudyMember member(studies(), _game, u"甲"_s);
        member.hold();
        const Json moves = Json::array({Json::array({"B", 2, 2}), Json::array({"W", 3, 3}), Json::array({"B", 4, 4})});
        member.send(Json{{"type", "add_variation"}, {"parent", "R"}, {"moves", moves}, {"comment", ""}, {"from_move", 0}});
        // No v9 exists, so this brings only the error about the parent and uses up no id.
        member.send(Json{{"type", "add_variation"}, {"parent", "v9"}, {"moves", moves}, {"comment", ""}});
        // from_move is held between 0 and the length of the line. With three moves, 5 becomes 3
        // and cuts nothing, and the -2 below becomes 0. The room sends out the corrected number,
        // so members need not repeat the check.
        member.send(Json{{"type", "delete_variation"}, {"id", "v1"}, {"from_move", 5}});
        member.send(Json{{"type", "delete_variation"}, {"id", "v1"}, {"from_move", -2}});
        QCOMPARE(sideTexts(member.receivedOf("variation_added")),
                 QStringList({R"({"type":"variation_added","id":"v1","parent":"R","moves":[["B",2,2],["W",3,3],["B",4,4]],)"
                              R"("comment":"","from_move":0,"by":"甲"})"}));
        QCOMPARE(sideTexts(member.receivedOf("variation_deleted")),
                 QStringList({R"({"type":"variation_deleted","id":"v1","from_move":3,"by":"甲"})",
                              R"({"type":"variation_deleted","id":"v1","from_move":0,"by":"甲"})"}));
        QCOMPARE(sideTexts(member.receivedOf("error")),
                 QStringList({R"({"type":"error","error":"親参考図が存在しません"})"}));
    }

    // The room follows the moves of its game.
    void movesFollowTheGame()
    {
        // A second game, for which the test itself opens no room; the member still finds one.
        const QString game = _rig->newGame();
        StudyMember member(studies(), game, u"甲"_s);
        QVERIFY(member.inRoom());
        ScriptedSeat black(_rig->games(), game, 1);
        QCOMPARE(black.play(3, 3), std::nullopt);
        // The move played in the game reaches the room unasked, with seat 1 written as B.
        QCOMPARE(sideTexts(member.receivedOf("moves")), QStringList({R"({"type":"moves","moves":[["B",3,3]]})"}));
        // An id that belongs to no game gives no room to enter.
        QVERIFY(!StudyMember(studies(), u"no such game"_s, u"乙"_s).inRoom());
    }

    // On a port of its own, any path reaches the rooms, "/game" included.
    void ownPortServesAnyPath()
    {
        // Game, member and token all have to come from this service, as the rig's own service is a
        // separate object with its own books. Only the ids and the name are borrowed from the rig.
        LocalService service;
        QVERIFY(service.listen(QHostAddress::LocalHost, 0, 0, 0, 0, 0));
        GameSetup setup;
        setup.blackId = _rig->black.id;
        setup.whiteId = _rig->white.id;
        const QString game = service.games().createGame(setup);
        const MemberBook::Member member = service.members().enter(_rig->watcher.name);
        const QString token = service.members().issue(member, MemberBook::TokenKind::ws);
        // The address is asked of the service, and only its path is exchanged.
        KentouClient client(service.studyUrl().replace(u"/kentou"_s, u"/game"_s));
        // The probe is attached before connecting, so the joined event cannot slip by unseen.
        StudyProbe probe(client);
        client.connect(game, QString(), token, member.name);
        // The join is answered over the network, so the test has to wait for it instead of
        // checking at once.
        QVERIFY(waitUntil([&] { return !probe.events("joined").isEmpty(); }));
    }
};

KORVANE_TEST(TestStudySide)
#include "test_study_side.moc"
