/*
 * Checks how the lobby turns games and members into table rows: cell texts, colours, bold runs,
 * row keys and the matching column headings and widths. The inputs are JSON strings run through
 * the same parsers the data classes offer, so the defaults for absent keys are tested along with
 * the rows. Texts are joined with a bar and compared as one string, which also fixes the number
 * and order of cells. For games a flag picks the ordinary or the professional layout; for members
 * the room number does.
 */
#include "net/room_lobby/lobby_rows.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

using room_lobby_screen::LobbyCell;
using room_lobby_screen::LobbyRow;
using room_lobby_screen::LobbySpan;

namespace {

// Selected game rows and selected roster rows are both checked against this pair, so the two
// tables have to change together.
constexpr quint32 kRowsTestSelected = 0xFF1F3B73;
constexpr quint32 kRowsTestWhite = 0xFFFFFFFF;

// The JSON has to be one that fromJson accepts as a game. Absent keys are left to the parser, so
// the short inputs below also test its defaults.
OngoingGame rowsTestGame(const char* json)
{
    const std::optional<OngoingGame> game = OngoingGame::fromJson(kvjson::parse(QByteArrayView(json)));
    Q_ASSERT(game);
    return *game;
}

LobbyPlayer rowsTestPlayer(const char* json)
{
    return LobbyPlayer::fromJson(kvjson::parse(QByteArrayView(json)));
}

// A cell's text covers all its runs; how it is divided and coloured is checked separately.
QStringList rowsTestTexts(const LobbyRow& row)
{
    QStringList texts;
    for (const LobbyCell& cell : row.cells)
        texts << cell.text();
    return texts;
}

// The colour of a cell's only run, "none" for the row colour.
QString rowsTestColour(const LobbyCell& cell)
{
    // A title cell may have several runs and then no single colour, so this helper suits the
    // player cells only.
    Q_ASSERT(cell.spans.size() == 1);
    const std::optional<quint32> c = cell.spans.first().colour;
    return c ? QString::number(*c, 16).toUpper() : QStringLiteral("none");
}

}  // namespace

class TestLobbyRows : public QObject {
    Q_OBJECT
private slots:
    void gameColumns()
    {
        // Labels and widths are parallel lists: 11 of each here, 8 of each in the professional
        // layout. A new column needs an entry in both, at the same place.
        const room_lobby_screen::LobbyColumns plain = room_lobby_screen::gamesColumns(false);
        QCOMPARE(plain.labels.join(u'/'), QStringLiteral("白/段級位/黒/段級位/碁盤/手合/コミ/時間/手数/観戦/検討"));
        QCOMPARE(plain.flex, (QList<int>{3, 2, 3, 2, 1, 1, 1, 2, 1, 1, 1}));
        const room_lobby_screen::LobbyColumns pro = room_lobby_screen::gamesColumns(true);
        QCOMPARE(pro.labels.join(u'/'), QStringLiteral("棋戦名/白/段級位/黒/段級位/手数/観戦/検討"));
        QCOMPARE(pro.flex, (QList<int>{6, 3, 2, 3, 2, 1, 1, 1}));
    }

    void gameTexts_data()
    {
        QTest::addColumn<QByteArray>("game");
        QTest::addColumn<QString>("texts");
        // The mark is put directly before the name in the same cell, and a handicap of 0 that is
        // given shows as 0, not as a dash.
        QTest::newRow("komi 6.5, handicap 0, mochi")
            << QByteArray(R"({"game":1,"white":"白石","white_mark":"◎","white_rank":"三段","black":"黒石",)"
                          R"("black_rank":"二段","size":19,"handicap":0,"komi":6.5,"time_method":"mochi",)"
                          R"("moves":57,"observers":3,"kentou":1})")
            << QStringLiteral("◎白石|三段|黒石|二段|19|0|6.5|持ち|57|3|1");
        // Absent values show as －, except the observers, which fall back to 0.
        QTest::newRow("komi 7, NHK, absent counts")
            << QByteArray(R"({"game":2,"white":"a","black":"b","size":9,"komi":7,"time_method":"nhk"})")
            << QStringLiteral("a|－|b|－|9|－|7|NHK|－|0|－");
        QTest::newRow("komi 0.5 as a real, unknown time method")
            << QByteArray(R"({"game":3,"white":"a","black":"b","size":13,"komi":0.5,"time_method":"x"})")
            << QStringLiteral("a|－|b|－|13|－|0.5|－|－|0|－");
        // For a finished game the observers' cell reads 終局 in place of the 9, and the study count
        // of 4 is hidden. The 9 in the fifth cell is the board size used when none is given.
        QTest::newRow("finished: 終局 and no study count")
            << QByteArray(R"({"game":4,"white":"a","black":"b","komi":6,"moves":120,"observers":9,"kentou":4,)"
                          R"("finished":true})")
            << QStringLiteral("a|－|b|－|9|－|6|－|120|終局|－");
    }
    void gameTexts()
    {
        QFETCH(QByteArray, game);
        QFETCH(QString, texts);
        QCOMPARE(rowsTestTexts(room_lobby_screen::gamesRow(rowsTestGame(game.constData()), false, false)).join(u'|'),
                 texts);
    }

    void gameRowLooks()
    {
        const OngoingGame running = rowsTestGame(R"({"game":5,"white":"a","black":"b"})");
        const OngoingGame finished = rowsTestGame(R"({"game":6,"white":"a","black":"b","finished":true})");
        const LobbyRow plain = room_lobby_screen::gamesRow(running, false, false);
        QCOMPARE(plain.key, QStringLiteral("game-5"));
        // A plain row leaves both colours unset instead of naming a default, which a player cell
        // then reports as "none".
        QVERIFY(!plain.background && !plain.textColour);
        const LobbyRow selected = room_lobby_screen::gamesRow(running, false, true);
        // Comparing an optional with a plain value passes only if it is set, so this also checks
        // that there is a background.
        QCOMPARE(selected.background, kRowsTestSelected);
        QCOMPARE(selected.textColour, kRowsTestWhite);
        const LobbyRow over = room_lobby_screen::gamesRow(finished, false, false);
        // Finished games have their own background and text colour, and selection overrides both.
        QCOMPARE(over.background, 0xFFECEEF1u);
        QCOMPARE(over.textColour, 0xFF4A4A4Au);
        // A selected finished game looks selected.
        QCOMPARE(room_lobby_screen::gamesRow(finished, false, true).background, kRowsTestSelected);
    }

    void playerColours_data()
    {
        QTest::addColumn<QByteArray>("game");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("white");
        QTest::addColumn<QString>("black");
        QTest::newRow("connected") << QByteArray(R"({"game":1})") << false << "none" << "none";
        QTest::newRow("connected, selected") << QByteArray(R"({"game":1})") << true << "FFFFFFFF" << "FFFFFFFF";
        // Each player is coloured by their own state: one who left is blue, one without a
        // connection red. The selected row below uses a lighter shade of each.
        QTest::newRow("white left, black not connected")
            << QByteArray(R"({"game":1,"white_left":true,"black_conn":false})") << false << "FF2196F3" << "FFF44336";
        QTest::newRow("the same, selected")
            << QByteArray(R"({"game":1,"white_left":true,"black_conn":false})") << true << "FF7FC4FF" << "FFFF8A80";
        QTest::newRow("not arrived") << QByteArray(R"({"game":1,"white_not_arrived":true})") << false << "FF9E9E9E"
                                     << "none";
        // Only the player with a state keeps a colour of their own; the other takes the white of
        // the selected row.
        QTest::newRow("not arrived, selected")
            << QByteArray(R"({"game":1,"white_not_arrived":true})") << true << "B3FFFFFF" << "FFFFFFFF";
        // Both flags are set for black, and having left takes precedence: the blue of a player who
        // left, not the grey of one who has not arrived.
        QTest::newRow("not arrived but left: left wins")
            << QByteArray(R"({"game":1,"black_not_arrived":true,"black_left":true})") << false << "none"
            << "FF2196F3";
        // Once the game is over the connection states no longer count, and both names take the
        // finished row's text colour.
        QTest::newRow("finished: the row colour")
            << QByteArray(R"({"game":1,"finished":true,"white_left":true,"black_conn":false})") << false
            << "FF4A4A4A" << "FF4A4A4A";
    }
    void playerColours()
    {
        QFETCH(QByteArray, game);
        QFETCH(bool, selected);
        QFETCH(QString, white);
        QFETCH(QString, black);
        const LobbyRow row = room_lobby_screen::gamesRow(rowsTestGame(game.constData()), false, selected);
        // In the ordinary layout the cells start with white, rank, black, rank, so the names are
        // at 0 and 2. The professional layout puts the title first and shifts them by one.
        QCOMPARE(rowsTestColour(row.cells.at(0)), white);
        QCOMPARE(rowsTestColour(row.cells.at(2)), black);
    }

    void relayTitles_data()
    {
        QTest::addColumn<QByteArray>("game");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QList<LobbySpan>>("spans");
        // What is left of the relayed title once its leading 【中継】 is cut off; the state mark takes
        // that place as a run of its own.
        const QString rest = QStringLiteral("名人戦 第一局");
        QTest::newRow("plain title") << QByteArray(R"({"game":1,"event_title":"市民大会"})") << false
                                     << QList<LobbySpan>{{QStringLiteral("市民大会"), std::nullopt, false}};
        QTest::newRow("no title") << QByteArray(R"({"game":1})") << false
                                  << QList<LobbySpan>{{QStringLiteral("－"), std::nullopt, false}};
        // With neither relay_before nor finished set, a relay counts as running, and its mark is
        // red and bold while the rest keeps the row colour.
        QTest::newRow("live") << QByteArray(R"({"game":1,"event_title":"【中継】名人戦 第一局"})") << false
                              << QList<LobbySpan>{{QStringLiteral("【中継中】"), 0xFFC62828u, true},
                                                  {rest, std::nullopt, false}};
        QTest::newRow("before, selected")
            << QByteArray(R"({"game":1,"event_title":"【中継】名人戦 第一局","relay_before":true})") << true
            << QList<LobbySpan>{{QStringLiteral("【中継前】"), 0xFF7FC4FFu, false}, {rest, kRowsTestWhite, false}};
        // finished wins over relay_before: both are set here, and the mark says the relay has
        // ended.
        QTest::newRow("done")
            << QByteArray(R"({"game":1,"event_title":"【中継】名人戦 第一局","relay_before":true,"finished":true})")
            << false
            << QList<LobbySpan>{{QStringLiteral("【中継終了】"), 0xFF4A4A4Au, false}, {rest, 0xFF4A4A4Au, false}};
        // The record mark comes last and is its own run, so its red and bold do not spread to the
        // title.
        QTest::newRow("the member records it")
            << QByteArray(R"({"game":1,"event_title":"【中継】名人戦 第一局","you_record":true})") << false
            << QList<LobbySpan>{{QStringLiteral("【中継中】"), 0xFFC62828u, true},
                                {rest, std::nullopt, false},
                                {QStringLiteral("［記録］"), 0xFFC62828u, true}};
        // The record mark does not need a relay title. On a selected row it turns white like the
        // title and stays bold.
        QTest::newRow("records it, selected")
            << QByteArray(R"({"game":1,"event_title":"市民大会","you_record":true})") << true
            << QList<LobbySpan>{{QStringLiteral("市民大会"), kRowsTestWhite, false},
                                {QStringLiteral("［記録］"), kRowsTestWhite, true}};
        QTest::newRow("no record mark once finished")
            << QByteArray(R"({"game":1,"event_title":"市民大会","you_record":true,"finished":true})") << false
            << QList<LobbySpan>{{QStringLiteral("市民大会"), 0xFF4A4A4Au, false}};
    }
    void relayTitles()
    {
        QFETCH(QByteArray, game);
        QFETCH(bool, selected);
        QFETCH(QList<LobbySpan>, spans);
        const LobbyRow row = room_lobby_screen::gamesRow(rowsTestGame(game.constData()), true, selected);
        QCOMPARE(row.cells.size(), 8);
        // The runs are copied into a QList because that is the type of the expected column.
        const auto& shown = row.cells.first().spans;
        QCOMPARE(QList<LobbySpan>(shown.cbegin(), shown.cend()), spans);
    }

    void professionalRoomTexts()
    {
        // Size and komi are given, but this layout has no cells for them. The absent title, ranks
        // and study count show as dashes.
        const LobbyRow row = room_lobby_screen::gamesRow(
            rowsTestGame(R"({"game":8,"white":"井山","black":"一力","size":19,"komi":6.5,"moves":88,"observers":120})"),
            true, false);
        QCOMPARE(rowsTestTexts(row).join(u'|'), QStringLiteral("－|井山|－|一力|－|88|120|－"));
    }

    void rosterColumns()
    {
        // Room 6 ends with the capacity and free places where the standard layout has the region.
        QCOMPARE(room_lobby_screen::rosterColumns(6).labels.join(u'/'),
                 QStringLiteral("公開名/段級位/階級/状態/条件/会員/定員/空数"));
        QCOMPARE(room_lobby_screen::rosterColumns(6).flex, (QList<int>{3, 2, 1, 2, 1, 1, 1, 1}));
        // Rooms 9 and 10 leave out the class and condition columns. Labels are checked for 9 and
        // widths for 10, five entries each.
        QCOMPARE(room_lobby_screen::rosterColumns(9).labels.join(u'/'), QStringLiteral("公開名/段級位/状態/会員/地域"));
        QCOMPARE(room_lobby_screen::rosterColumns(10).flex, (QList<int>{3, 2, 2, 1, 1}));
        QCOMPARE(room_lobby_screen::rosterColumns(0).labels.join(u'/'),
                 QStringLiteral("公開名/段級位/階級/状態/条件/会員/地域"));
        // No room at all gives the widths of the standard seven columns, whose labels are checked
        // for room 0.
        QCOMPARE(room_lobby_screen::rosterColumns(std::nullopt).flex, (QList<int>{3, 2, 1, 2, 1, 1, 1}));
    }

    void rosterTexts_data()
    {
        QTest::addColumn<QByteArray>("player");
        QTest::addColumn<int>("room");
        QTest::addColumn<bool>("me");
        QTest::addColumn<QString>("texts");
        // Without a kaikyu the class cell reads 11 both for the klass of 10 here and for the
        // lesson room rows below, which have no klass.
        QTest::newRow("klass 10 without kaikyu: 11")
            << QByteArray(R"({"uid":"u2","name":"花子","rank_label":"1級","klass":10,"status":"online",)"
                          R"("cond":"fit","member":"正","region":"東京"})")
            << 0 << false << QStringLiteral("花子|1級|11|ロビー|適合|正|東京");
        // The P comes from kaikyu_p and not from the rank. The state is given here under the key
        // state and in other rows under status; both are understood.
        QTest::newRow("professional: P3")
            << QByteArray(R"({"uid":"u3","name":"先生","rank_label":"九段","kaikyu":3,"kaikyu_p":true,)"
                          R"("state":"in_game","cond":"unfit"})")
            << 0 << false << QStringLiteral("先生|九段|P3|対局中|不合|－|－");
        // The prefix is dropped for class 0, so the cell reads 0 and not P0.
        QTest::newRow("professional class 0 keeps no mark")
            << QByteArray(R"({"uid":"u3","name":"先生","kaikyu":0,"kaikyu_p":true,"status":"online"})") << 0 << false
            << QStringLiteral("先生|－|0|ロビー|－|－|－");
        // The ※ needs a fitting, seeking member and the right room: the next row has the same
        // member in room 0 and shows plain 適合. A status of seeking still reads ロビー.
        QTest::newRow("seeking fit in an unrated room")
            << QByteArray(R"({"uid":"u4","name":"a","kaikyu":50,"status":"seeking","seeking":true,"cond":"fit"})")
            << 2 << false << QStringLiteral("a|－|50|ロビー|適合※|－|－");
        QTest::newRow("seeking fit in a rated room")
            << QByteArray(R"({"uid":"u4","name":"a","kaikyu":50,"status":"seeking","seeking":true,"cond":"fit"})")
            << 0 << false << QStringLiteral("a|－|50|ロビー|適合|－|－");
        // The star follows the me argument; the row builder is not told the member's own uid.
        QTest::newRow("my own row")
            << QByteArray(R"({"uid":"u1","name":"taro","kaikyu":30,"state":"away"})") << 0 << true
            << QStringLiteral("taro★|－|30|休憩中|－|－|－");
        // A free count of 0 is a real value and shows as 0, so a full teacher differs from one
        // whose number is unknown.
        QTest::newRow("lesson room: a professional's places")
            << QByteArray(R"({"uid":"u5","name":"先生","pro":true,"capacity":4,"free":0,"status":"online"})") << 6
            << false << QStringLiteral("先生|－|11|ロビー|－|－|4|0");
        // A negative capacity shows as a dash, while the free places are judged on their own and
        // still show 2.
        QTest::newRow("lesson room: a professional's capacity of -1")
            << QByteArray(R"({"uid":"u5","name":"先生","pro":true,"capacity":-1,"free":2,"status":"online"})") << 6
            << false << QStringLiteral("先生|－|11|ロビー|－|－|－|2");
        // Without pro the numbers are suppressed even though 4 and 3 were sent.
        QTest::newRow("lesson room: a member's numbers are not shown")
            << QByteArray(R"({"uid":"u6","name":"生徒","capacity":4,"free":3,"status":"away"})") << 6 << false
            << QStringLiteral("生徒|－|11|休憩中|－|－|－|－");
        QTest::newRow("professional room: fewer columns")
            << QByteArray(R"({"uid":"u7","name":"a","rank_label":"初段","status":"observing","member":"特別",)"
                          R"("region":"大阪"})")
            << 10 << false << QStringLiteral("a|初段|観戦中|特別|大阪");
    }
    void rosterTexts()
    {
        QFETCH(QByteArray, player);
        QFETCH(int, room);
        QFETCH(bool, me);
        QFETCH(QString, texts);
        QCOMPARE(rowsTestTexts(room_lobby_screen::rosterRow(rowsTestPlayer(player.constData()), room, me, false))
                     .join(u'|'),
                 texts);
    }

    void rosterLooks()
    {
        // No can_pick is given here, and the row gets the normal look, so a member counts as
        // pickable unless the key says false.
        const LobbyPlayer other = rowsTestPlayer(R"({"uid":"u2","name":"a"})");
        const LobbyPlayer unpickable = rowsTestPlayer(R"({"uid":"u3","name":"b","can_pick":false})");
        const LobbyPlayer mine = rowsTestPlayer(R"({"uid":"u1","name":"taro"})");
        const LobbyRow plain = room_lobby_screen::rosterRow(other, 0, false, false);
        QCOMPARE(plain.key, QStringLiteral("roster-u2"));
        QVERIFY(!plain.background && !plain.textColour);
        const LobbyRow selected = room_lobby_screen::rosterRow(other, 0, false, true);
        QCOMPARE(selected.background, kRowsTestSelected);
        QCOMPARE(selected.textColour, kRowsTestWhite);
        QCOMPARE(room_lobby_screen::rosterRow(unpickable, 0, false, false).background, 0xFFEDEDEDu);
        // An unpickable member kept in the selection keeps the grey look and dark text.
        const LobbyRow greyed = room_lobby_screen::rosterRow(unpickable, 0, false, true);
        QCOMPARE(greyed.background, 0xFFEDEDEDu);
        QVERIFY(!greyed.textColour);
        const LobbyRow own = room_lobby_screen::rosterRow(mine, 0, true, false);
        QCOMPARE(own.background, 0xFFF0F6FFu);
        // The own row stands out by its background and a bold name; another member's name is not
        // bold.
        QVERIFY(own.cells.first().spans.first().bold);
        QVERIFY(!plain.cells.first().spans.first().bold);
    }

    void statsTexts()
    {
        const QList<LobbyPlayer> players{rowsTestPlayer(R"({"uid":"u2","name":"a","rank_label":"三段","kaikyu":40})"),
                                         rowsTestPlayer(R"({"uid":"u1","name":"taro","kaikyu":5,"kaikyu_p":true})")};
        // The lookup goes by uid, not by position. A member without a rank and a uid not in the
        // list both give a dash.
        QCOMPARE(room_lobby_screen::myRankLabel(players, QStringLiteral("u2")), QStringLiteral("三段"));
        QCOMPARE(room_lobby_screen::myRankLabel(players, QStringLiteral("u1")), QStringLiteral("－"));
        QCOMPARE(room_lobby_screen::myRankLabel(players, QStringLiteral("u9")), QStringLiteral("－"));
        QCOMPARE(room_lobby_screen::myKaikyuText(players, QStringLiteral("u1")), QStringLiteral("P5"));
        QCOMPARE(room_lobby_screen::myKaikyuText(players, QStringLiteral("u9")), QStringLiteral("－"));
        // Without own statistics the three numbers passed in fill the first cells and the totals
        // stay dashes.
        QCOMPARE(room_lobby_screen::statsCells(std::nullopt, 12, 5, 1),
                 (QStringList{"12", "5", "1", "－", "－", "－"}));
        // fromList reports malformed data through this flag besides its return value, so both are
        // checked before the cells are built.
        bool broken = false;
        const std::optional<LobbySelfInfo> info = LobbySelfInfo::fromList(
            kvjson::parse(QByteArrayView(
                R"({"self_stats":{"win":3,"lose":2,"jigo":1,"total_win":30,"total_lose":20,"total_jigo":4}})")),
            &broken);
        QVERIFY(info && !broken);
        // Once own statistics are there they replace the passed numbers: 12 and 5 give way to 3
        // and 2, and the totals are filled in.
        QCOMPARE(room_lobby_screen::statsCells(info, 12, 5, 1), (QStringList{"3", "2", "1", "30", "20", "4"}));
    }
};

KORVANE_TEST(TestLobbyRows)
#include "test_lobby_rows.moc"
