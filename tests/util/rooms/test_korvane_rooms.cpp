/*
 * Checks the fixed tables of rooms and the lookups built on them. Three lists hold real-time, mail
 * and professional rooms; a room is found by id, by name or by kind of mail game, and its flags,
 * permitted member types, review stance and colours follow from that. Id 5 stands in two lists, so
 * the order of the search matters. Much of the rest concerns fallbacks: an unknown room, name or
 * kind gets defined defaults instead of an error. The colour schemes are shared objects, which the
 * last test checks by address.
 */
#include "support/test_registry.h"
#include "util/rooms/korvane_rooms.h"

#include <QTest>

#include <algorithm>

using namespace korvane_rooms;

namespace {

// A member-type set as sorted, comma-joined text; "none" for no set.
QString typesText(const std::optional<QSet<QString>>& types)
{
    // No set and an empty set must stay apart: the first gives "none", the second an empty text.
    if (!types)
        return QStringLiteral("none");
    // A QSet has no fixed order, so the types are sorted to make the text comparable.
    QStringList sorted(types->begin(), types->end());
    sorted.sort();
    return sorted.join(u',');
}

// Must be in sorted order with no blanks, because it is compared with the output of typesText.
const QString kAll = QStringLiteral("free,kids,mail_member,porume_member,pro,regular,special");
const QString kAllButFree = QStringLiteral("kids,mail_member,porume_member,pro,regular,special");

}  // namespace

class TestKorvaneRooms : public QObject {
    Q_OBJECT
private slots:
    // One row for each room, twelve in all. A room added to a list needs its own row here and a
    // place in listsInSearchOrder.
    void everyRoom_data()
    {
        QTest::addColumn<int>("list");  // 0 real-time, 1 mail, 2 professional
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("aliases");
        QTest::addColumn<QString>("flags");  // rated, personalMatch, judge, multiGame, noPlay as 0/1
        QTest::addColumn<QString>("observe");
        QTest::addColumn<QString>("play");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("mailKind");  // empty: none
        QTest::addColumn<QString>("stance");

        // "none" under observe means that the room sets no list of member types. It does not mean
        // that nobody may watch.
        QTest::newRow("official") << 0 << 0 << "official" << "公式対局室" << QStringList() << "10110" << "none"
                                  << "kids,regular,special" << "ネイビー" << "" << "kenkai";
        // The only member type left out of the players here is pro.
        QTest::newRow("free") << 0 << 1 << "free" << "自由対局室" << QStringList() << "01000" << "none"
                              << "free,kids,mail_member,porume_member,regular,special" << "シルバー" << ""
                              << "kenkai";
        // Members of any type may watch, while only three types may play.
        QTest::newRow("friendly") << 0 << 2 << "friendly" << "交遊対局室" << QStringList() << "01110" << kAll
                                  << "kids,regular,special" << "黄金色" << "" << "kenkai";
        // Both aliases are older-style names that kvRoomByName also accepts.
        QTest::newRow("porume") << 0 << 3 << "porume" << "ぽるめ対局室"
                                << QStringList{QStringLiteral("キッズ対局室"), QStringLiteral("こども対局室")}
                                << "10110" << "none" << "kids,porume_member,regular,special"
                                << "エメラルドグリーン" << "" << "kenkai";
        // Here and in the two professional rooms, free members are the only type missing from the
        // watchers.
        QTest::newRow("pro") << 0 << 4 << "pro" << "プロ対局室" << QStringList() << "10100" << kAllButFree << "pro"
                             << "黒（旧・公式対局室）" << "" << "kenkai";
        // Real-time holder of id 5; mail_friendly below has the same id in the mail list.
        QTest::newRow("mail") << 0 << 5 << "mail" << "メール対局室" << QStringList() << "01110" << kAll << "none"
                              << "黄金色" << "" << "kenkai";
        // The empty observe text is a set with no members, so nobody may watch, unlike the "none"
        // of other rooms. This is also the only room with the stance "lesson".
        QTest::newRow("shidou") << 0 << 6 << "shidou" << "指導対局室" << QStringList() << "01010" << ""
                                << "kids,pro,regular,special" << "翡翠（深い緑）" << "" << "lesson";
        // The flags 00110 mean not rated, no personal match, judge on, several games allowed and
        // play not barred.
        QTest::newRow("mail_ranking") << 1 << 7 << "mail_ranking" << "ルカノランキング戦"
                                      << QStringList{QStringLiteral("ランキング対局室"), QStringLiteral("ランキング戦")}
                                      << "00110" << kAll << "none" << "ネイビー" << "ranking" << "kenkai";
        // Same id, flags, types and scheme as the real-time room "mail"; the key, name, alias and
        // mail kind differ.
        QTest::newRow("mail_friendly") << 1 << 5 << "mail_friendly" << "交遊メール対局"
                                       << QStringList{QStringLiteral("交遊メール対局室")} << "01110" << kAll << "none"
                                       << "黄金色" << "friendly" << "kenkai";
        QTest::newRow("mail_free") << 1 << 8 << "mail_free" << "自由メール対局"
                                   << QStringList{QStringLiteral("自由メール対局室")} << "01100" << kAll << "none"
                                   << "シルバー" << "free" << "kenkai";
        // The last flag, noPlay, is set here and in the title room. It outweighs the play type
        // "pro", as canPlayHere shows.
        QTest::newRow("pro_event") << 2 << 9 << "pro_event" << "イベント対局" << QStringList{QStringLiteral("ミルダ")}
                                   << "10101" << kAllButFree << "pro" << "黒＋金線（イベント対局）" << ""
                                   << "kenkai";
        QTest::newRow("pro_title") << 2 << 10 << "pro_title" << "タイトル棋戦" << QStringList() << "10101"
                                   << kAllButFree << "pro" << "黒＋赤線（タイトル棋戦）" << "" << "kenkai";
    }
    void everyRoom()
    {
        QFETCH(int, list);
        QFETCH(int, id);
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QStringList, aliases);
        QFETCH(QString, flags);
        QFETCH(QString, observe);
        QFETCH(QString, play);
        QFETCH(QString, scheme);
        QFETCH(QString, mailKind);
        QFETCH(QString, stance);

        // A list number other than 0 or 1 selects the professional rooms.
        const std::vector<KvRoomSpec>& rooms = list == 0 ? kvRealtimeRooms() : list == 1 ? kvMailRooms() : kvProRooms();
        // Searched by key, since an id would not tell the two rooms with number 5 apart.
        const auto it = std::ranges::find(rooms, key, &KvRoomSpec::key);
        // QVERIFY leaves the function when it fails, so the end iterator is not dereferenced
        // below.
        QVERIFY(it != rooms.end());
        const KvRoomSpec& room = *it;
        QCOMPARE(room.id, id);
        QCOMPARE(room.name, name);
        QCOMPARE(room.aliases, aliases);
        QString bits;
        // The order must match the flags column, so official gives 1, 0, 1, 1, 0.
        for (bool flag : {room.rated, room.personalMatch, room.judge, room.multiGame, room.noPlay})
            bits += flag ? u'1' : u'0';
        QCOMPARE(bits, flags);
        QCOMPARE(typesText(room.observeTypes), observe);
        QCOMPARE(typesText(room.playTypes), play);
        QCOMPARE(room.colors.name, scheme);
        // An absent mail kind is folded into an empty text to match the table.
        QCOMPARE(room.mailKind.value_or(QString()), mailKind);
        QCOMPARE(room.reviewStance, stance);
    }

    // The order of the lists is part of their contract, because it settles which room a lookup
    // meets first.
    void listsInSearchOrder()
    {
        const auto keys = [](const std::vector<KvRoomSpec>& rooms) {
            QStringList out;
            for (const KvRoomSpec& room : rooms)
                out << room.key;
            return out.join(u' ');
        };
        // mail, with id 5, stands before shidou, with id 6, but after pro, so this list happens to
        // follow the ids.
        QCOMPARE(keys(kvRealtimeRooms()), QStringLiteral("official free friendly porume pro mail shidou"));
        // The mail list does not follow the ids: they run 7, 5, 8.
        QCOMPARE(keys(kvMailRooms()), QStringLiteral("mail_ranking mail_friendly mail_free"));
        QCOMPARE(keys(kvProRooms()), QStringLiteral("pro_event pro_title"));
    }

    void byId_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("key");  // empty: none
        QTest::newRow("0") << 0 << "official";
        QTest::newRow("1") << 1 << "free";
        QTest::newRow("2") << 2 << "friendly";
        QTest::newRow("3") << 3 << "porume";
        QTest::newRow("4") << 4 << "pro";
        // The mail room mail_friendly has this id too, but the real-time list wins.
        QTest::newRow("5 is the real-time room") << 5 << "mail";
        QTest::newRow("6") << 6 << "shidou";
        QTest::newRow("7") << 7 << "mail_ranking";
        // Ids found only in the mail list are still reached.
        QTest::newRow("8") << 8 << "mail_free";
        QTest::newRow("9") << 9 << "pro_event";
        QTest::newRow("10") << 10 << "pro_title";
        QTest::newRow("11 unknown") << 11 << "";
        QTest::newRow("negative unknown") << -1 << "";
    }
    void byId()
    {
        QFETCH(int, id);
        QFETCH(QString, key);
        const KvRoomSpec* room = kvRoomById(id);
        // A null result turns into an empty key, which the last two rows expect.
        QCOMPARE(room ? room->key : QString(), key);
    }

    void byIdOfNone()
    {
        // No id is a valid question and gives a null pointer.
        QCOMPARE(kvRoomById(std::nullopt), nullptr);
        // The name confirms the real-time room; the mail room with the same id is called 交遊メール対局.
        QCOMPARE(kvRoomById(5)->name, QStringLiteral("メール対局室"));
    }

    void byName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");  // empty: none
        QTest::newRow("name") << "公式対局室" << "official";
        // Wide blanks (U+3000) are trimmed as well as ordinary ones.
        QTest::newRow("name with blanks around") << "  公式対局室\u3000 " << "official";
        QTest::newRow("real-time alias") << "こども対局室" << "porume";
        QTest::newRow("mail name") << "交遊メール対局" << "mail_friendly";
        // This text contains メール対局室, the name of a real-time room. Exact names and aliases in all
        // the lists must therefore come before the search by containment, or it would lead to the
        // wrong room.
        QTest::newRow("mail alias, not a real-time room") << "交遊メール対局室" << "mail_friendly";
        QTest::newRow("ranking alias") << "ランキング戦" << "mail_ranking";
        QTest::newRow("professional name") << "タイトル棋戦" << "pro_title";
        QTest::newRow("professional alias") << "ミルダ" << "pro_event";
        // No name or alias equals this text, but it contains 自由対局室, and that is enough.
        QTest::newRow("display name by containment") << "自由対局室（無料会員）" << "free";
        // The text is the scheme name of the pro room, yet it leads to the official room, whose
        // name it contains.
        QTest::newRow("scheme name by containment") << "黒（旧・公式対局室）" << "official";
        // It contains the full name of a mail room, but containment does not extend to the mail
        // list. The display name of the free mail room therefore cannot be turned back into a
        // room.
        QTest::newRow("mail display name: no containment") << "自由メール対局（無料会員）" << "";
        QTest::newRow("unknown") << "囲碁サロン" << "";
        // Nothing is left after trimming, so the text counts as empty and finds no room.
        QTest::newRow("blanks only") << "  \u3000" << "";
        QTest::newRow("empty") << "" << "";
    }
    void byName()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        const KvRoomSpec* room = kvRoomByName(text);
        QCOMPARE(room ? room->key : QString(), key);
        // The id lookup must agree with the room lookup in each row, both in whether there is a
        // result and in its number.
        const std::optional<int> id = kvRoomIdOfName(text);
        QCOMPARE(id.has_value(), room != nullptr);
        // The id may be dereferenced here, since the check above ties it to the room being there.
        if (room)
            QCOMPARE(*id, room->id);
    }

    void idsByName()
    {
        // Seven real-time and two professional rooms by their main names. Mail rooms and aliases
        // are left out, so this map knows fewer texts than kvRoomByName.
        const QHash<QString, int> expected{
            {QStringLiteral("公式対局室"), 0},   {QStringLiteral("自由対局室"), 1},
            {QStringLiteral("交遊対局室"), 2},   {QStringLiteral("ぽるめ対局室"), 3},
            {QStringLiteral("プロ対局室"), 4},   {QStringLiteral("メール対局室"), 5},
            {QStringLiteral("指導対局室"), 6},   {QStringLiteral("イベント対局"), 9},
            {QStringLiteral("タイトル棋戦"), 10},
        };
        QCOMPARE(kvRoomIdsByName(), expected);
    }

    void multiGameRealtimeRooms()
    {
        QList<int> ids;
        for (const KvRoomSpec& room : kvRealtimeRooms()) {
            if (room.multiGame)
                ids << room.id;
        }
        // isMultiGameRoom in the tool bar rules gives true for these same ids, so a change of the
        // flag affects both tests.
        QCOMPARE(ids, (QList<int>{0, 2, 3, 5, 6}));
    }

    void displayName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        // Only the two free rooms get the addition for free members; other texts come back
        // unchanged.
        QTest::newRow("free room") << "自由対局室" << "自由対局室（無料会員）";
        QTest::newRow("free mail room") << "自由メール対局" << "自由メール対局（無料会員）";
        QTest::newRow("other room") << "公式対局室" << "公式対局室";
        // The name must match exactly. The leading blank is enough to lose the addition, whereas
        // kvRoomByName would trim it.
        QTest::newRow("not trimmed") << " 自由対局室" << " 自由対局室";
        QTest::newRow("empty") << "" << "";
    }
    void displayName()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(kvRoomDisplayName(name), shown);
    }

    void flagLookups_data()
    {
        // The columns put judge before personalMatch, the reverse of the flags text in everyRoom.
        QTest::addColumn<std::optional<int>>("id");
        QTest::addColumn<bool>("rated");
        QTest::addColumn<bool>("judge");
        QTest::addColumn<bool>("personalMatch");
        QTest::newRow("official") << std::optional<int>(0) << true << true << false;
        QTest::newRow("free") << std::optional<int>(1) << false << false << true;
        QTest::newRow("5 real-time") << std::optional<int>(5) << false << true << true;
        QTest::newRow("lesson") << std::optional<int>(6) << false << false << true;
        // Ids from the mail list count too: the ranking room is closed to personal matches.
        QTest::newRow("ranking") << std::optional<int>(7) << false << true << false;
        QTest::newRow("title") << std::optional<int>(10) << true << true << false;
        // An unknown room is not rated but has the judge on and allows personal matches. A missing
        // id gives the same defaults.
        QTest::newRow("unknown") << std::optional<int>(99) << false << true << true;
        QTest::newRow("none") << std::optional<int>() << false << true << true;
    }
    void flagLookups()
    {
        QFETCH(std::optional<int>, id);
        QFETCH(bool, rated);
        QFETCH(bool, judge);
        QFETCH(bool, personalMatch);
        QCOMPARE(kvRoomRated(id), rated);
        QCOMPARE(kvJudgeEnabled(id), judge);
        QCOMPARE(kvPersonalMatchAllowed(id), personalMatch);
    }

    void canPlayHere_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("allowed");  // of the seven member types and none (empty)
        // The empty QString stands for a member without a type and is allowed only where no
        // restriction applies.
        const QStringList all{QStringLiteral("free"), QStringLiteral("regular"), QStringLiteral("special"),
                              QStringLiteral("pro"), QStringLiteral("kids"), QStringLiteral("mail_member"),
                              QStringLiteral("porume_member"), QString()};
        // Not even pro may play, although it is the listed play type: noPlay is decided first.
        QTest::newRow("event room: nobody") << 9 << QStringList();
        QTest::newRow("title room: nobody") << 10 << QStringList();
        // Room 5 has no set of play types, and no set means no restriction, even for a member
        // without a type.
        QTest::newRow("real-time 5: everyone") << 5 << all;
        QTest::newRow("pro room: pro only") << 4 << QStringList{QStringLiteral("pro")};
        // A member without a type is refused here as well, since the set has to contain the type.
        QTest::newRow("free room: all but pro")
            << 1
            << QStringList{QStringLiteral("free"), QStringLiteral("regular"), QStringLiteral("special"),
                           QStringLiteral("kids"), QStringLiteral("mail_member"), QStringLiteral("porume_member")};
        QTest::newRow("porume room")
            << 3
            << QStringList{QStringLiteral("regular"), QStringLiteral("special"), QStringLiteral("kids"),
                           QStringLiteral("porume_member")};
        // An id without a room restricts nobody.
        QTest::newRow("unknown room: everyone") << 42 << all;
    }
    void canPlayHere()
    {
        QFETCH(int, id);
        QFETCH(QStringList, allowed);
        // The seven types and the empty one are tried against each room, so a type let in by
        // mistake fails as well as one left out.
        for (const char* type : {"free", "regular", "special", "pro", "kids", "mail_member", "porume_member", ""}) {
            const QString memberType = QString::fromLatin1(type);
            // An empty and a null QString compare equal in Qt, so the last type matches the
            // QString() in the list. The type is the failure message, which tells which pass of
            // the loop went wrong.
            QVERIFY2(kvCanPlayHere(id, memberType) == allowed.contains(memberType), type);
        }
    }

    void reviewStance_data()
    {
        QTest::addColumn<std::optional<int>>("id");
        QTest::addColumn<QString>("stance");
        QTest::addColumn<QString>("result");
        // Without a stated stance the room's own one applies, and "lesson" is the default only in
        // room 6.
        QTest::newRow("lesson room, no stance") << std::optional<int>(6) << "" << "lesson";
        // A stated stance that is recognised wins over the room's default, in either direction.
        QTest::newRow("lesson room, kenkai") << std::optional<int>(6) << "kenkai" << "kenkai";
        QTest::newRow("official room, lesson") << std::optional<int>(0) << "lesson" << "lesson";
        // An unrecognised word is treated as none given, so the room decides.
        QTest::newRow("official room, other") << std::optional<int>(0) << "other" << "kenkai";
        // Upper and lower case matter: "Lesson" is not recognised, and an unknown room defaults to
        // "kenkai".
        QTest::newRow("unknown room, other") << std::optional<int>(99) << "Lesson" << "kenkai";
        // A recognised stance needs no room at all.
        QTest::newRow("no room, lesson") << std::optional<int>() << "lesson" << "lesson";
    }
    void reviewStance()
    {
        QFETCH(std::optional<int>, id);
        QFETCH(QString, stance);
        QFETCH(QString, result);
        QCOMPARE(kvReviewStanceOf(id, stance), result);
    }

    void mailKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("room");    // empty: none
        QTest::addColumn<QString>("scheme");
        QTest::newRow("ranking") << "ranking" << 7 << "ルカノランキング戦" << "ネイビー";
        // The id leads back to the real-time room when passed to kvRoomById, so the mail room
        // itself has to be fetched by its kind.
        QTest::newRow("friendly") << "friendly" << 5 << "交遊メール対局" << "黄金色";
        QTest::newRow("free") << "free" << 8 << "自由メール対局" << "シルバー";
        // The kind is case-sensitive. An unknown one still gets id 5 and the gold scheme, the
        // values of the friendly kind, but no room.
        QTest::newRow("other") << "Ranking" << 5 << "" << "黄金色";
        QTest::newRow("none") << "" << 5 << "" << "黄金色";
    }
    void mailKinds()
    {
        QFETCH(QString, kind);
        QFETCH(int, id);
        QFETCH(QString, room);
        QFETCH(QString, scheme);
        QCOMPARE(kvMailRoomIdOf(kind), id);
        // The pointer is null for an unknown kind, so callers cannot rely on it the way they can
        // on the id and the colours.
        const KvRoomSpec* mailRoom = kvMailRoomOf(kind);
        QCOMPARE(mailRoom ? mailRoom->name : QString(), room);
        QCOMPARE(kvMailRoomColorsOf(kind).name, scheme);
    }

    void colourSchemes_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("scheme");
        // The order has to match the list built in colourSchemes.
        QTest::addColumn<QList<quint32>>("colours");  // titleBar to listPanel, then accent (0: none)
        QTest::newRow("navy") << "公式対局室" << "ネイビー"
                              << QList<quint32>{0xFF10203F, 0xFF1C3566, 0xFFD3D8E4, 0xFFDAE0EA, 0xFFC5CDDD,
                                                0xFFE4E8F0, 0};
        // The room is given by its display name, so colours are found through the same containment
        // as in kvRoomByName.
        QTest::newRow("silver") << "自由対局室（無料会員）" << "シルバー"
                                << QList<quint32>{0xFF2E343B, 0xFF59606A, 0xFFEAEDF1, 0xFFF2F4F6, 0xFFDBE0E6,
                                                  0xFFF6F7F9, 0};
        QTest::newRow("gold") << "交遊対局室" << "黄金色"
                              << QList<quint32>{0xFF3A2E0B, 0xFF7A6010, 0xFFE8E0C8, 0xFFEFE8D4, 0xFFDED2AE,
                                                0xFFF5F0E0, 0};
        QTest::newRow("emerald") << "ぽるめ対局室" << "エメラルドグリーン"
                                 << QList<quint32>{0xFF0B2E22, 0xFF0E7A57, 0xFFD2E5DD, 0xFFDCEBE4, 0xFFBEDCD0,
                                                   0xFFE6F2EC, 0};
        QTest::newRow("black") << "プロ対局室" << "黒（旧・公式対局室）"
                               << QList<quint32>{0xFF111111, 0xFF2B2B2B, 0xFFD5DAE0, 0xFFDBDEE3, 0xFFC9CDD2,
                                                 0xFFE4E7EC, 0};
        // The three black schemes share their first six colours and differ only in the accent:
        // none, gold or red.
        QTest::newRow("black with gold line") << "イベント対局" << "黒＋金線（イベント対局）"
                                              << QList<quint32>{0xFF111111, 0xFF2B2B2B, 0xFFD5DAE0, 0xFFDBDEE3,
                                                                0xFFC9CDD2, 0xFFE4E7EC, 0xFFD4AF37};
        QTest::newRow("black with red line") << "タイトル棋戦" << "黒＋赤線（タイトル棋戦）"
                                             << QList<quint32>{0xFF111111, 0xFF2B2B2B, 0xFFD5DAE0, 0xFFDBDEE3,
                                                               0xFFC9CDD2, 0xFFE4E7EC, 0xFFE53935};
        QTest::newRow("jade") << "指導対局室" << "翡翠（深い緑）"
                              << QList<quint32>{0xFF0E2620, 0xFF1F5245, 0xFFD6E0DB, 0xFFDEE7E2, 0xFFC6D5CE,
                                                0xFFE8EFEB, 0};
        // A name that finds no room gets the plain black scheme, without an accent.
        QTest::newRow("unknown name: black") << "囲碁サロン" << "黒（旧・公式対局室）"
                                             << QList<quint32>{0xFF111111, 0xFF2B2B2B, 0xFFD5DAE0, 0xFFDBDEE3,
                                                               0xFFC9CDD2, 0xFFE4E7EC, 0};
    }
    void colourSchemes()
    {
        QFETCH(QString, room);
        QFETCH(QString, scheme);
        QFETCH(QList<quint32>, colours);
        // Bound by reference, since the function hands out a shared scheme; roomsShareTheirScheme
        // relies on that.
        const KvRoomColors& c = kvRoomColorsOfName(room);
        QCOMPARE(c.name, scheme);
        QCOMPARE((QList<quint32>{c.titleBar, c.header, c.background, c.infoPanel, c.buttonBar, c.listPanel,
                                 c.accent.value_or(0)}),
                 colours);
        // value_or(0) above would hide an accent that is present but zero, so its presence is
        // checked separately.
        QCOMPARE(c.accent.has_value(), colours.last() != 0);
    }

    void roomsShareTheirScheme()
    {
        // Addresses are compared, not values: a room holding its own equal copy of the gold scheme
        // would fail.
        QCOMPARE(&kvRoomById(2)->colors, &kvRoomById(5)->colors);
        // The mail room refers to the same object as the real-time rooms, across two lists.
        QCOMPARE(&kvMailRoomOf(QStringLiteral("friendly"))->colors, &kvRoomById(2)->colors);
        // The fallback for an unknown name is the pro room's own scheme, not a separate one that
        // looks alike.
        QCOMPARE(&kvRoomColorsOfName(QStringLiteral("囲碁サロン")), &kvRoomById(4)->colors);
    }
};

KORVANE_TEST(TestKorvaneRooms)
#include "test_korvane_rooms.moc"
