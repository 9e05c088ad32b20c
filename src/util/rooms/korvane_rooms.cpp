/*
 * Holds the room catalogue as three constant tables and answers questions about it by id, name or
 * mail kind. Each table is built at the first call of its function and lives until the program
 * ends, so the pointers and references handed out can be kept. The yes/no questions resolve the id
 * through kvRoomById, then read a field of the room or fall back to a default. The rooms refer to
 * colour schemes kept in one shared object, which each table's function fetches before building
 * the table.
 */
#include "util/rooms/korvane_rooms.h"

#include <algorithm>

namespace korvane_rooms {

using namespace Qt::StringLiterals;

namespace {

using Types = QSet<QString>;

Types allTypes()
{
    return {u"free"_s, u"regular"_s, u"special"_s, u"pro"_s, u"kids"_s, u"mail_member"_s, u"porume_member"_s};
}

Types allTypesBut(const QString& type)
{
    Types types = allTypes();
    types.remove(type);
    return types;
}

// Colours in field order: titleBar, header, background, infoPanel, buttonBar, listPanel, accent.
struct Schemes {
    KvRoomColors navy{u"ネイビー"_s,
        0xFF10203F, 0xFF1C3566, 0xFFD3D8E4, 0xFFDAE0EA, 0xFFC5CDDD, 0xFFE4E8F0, std::nullopt};
    KvRoomColors silver{u"シルバー"_s,
        0xFF2E343B, 0xFF59606A, 0xFFEAEDF1, 0xFFF2F4F6, 0xFFDBE0E6, 0xFFF6F7F9, std::nullopt};
    KvRoomColors gold{u"黄金色"_s,
        0xFF3A2E0B, 0xFF7A6010, 0xFFE8E0C8, 0xFFEFE8D4, 0xFFDED2AE, 0xFFF5F0E0, std::nullopt};
    KvRoomColors emerald{u"エメラルドグリーン"_s,
        0xFF0B2E22, 0xFF0E7A57, 0xFFD2E5DD, 0xFFDCEBE4, 0xFFBEDCD0, 0xFFE6F2EC, std::nullopt};
    // The three black schemes share these six colours and differ only in name and accent: a change
    // to one needs the same in the other two to keep them matching.
    KvRoomColors black{u"黒（旧・公式対局室）"_s,
        0xFF111111, 0xFF2B2B2B, 0xFFD5DAE0, 0xFFDBDEE3, 0xFFC9CDD2, 0xFFE4E7EC, std::nullopt};
    KvRoomColors blackGold{u"黒＋金線（イベント対局）"_s,
        0xFF111111, 0xFF2B2B2B, 0xFFD5DAE0, 0xFFDBDEE3, 0xFFC9CDD2, 0xFFE4E7EC, 0xFFD4AF37};
    KvRoomColors blackRed{u"黒＋赤線（タイトル棋戦）"_s,
        0xFF111111, 0xFF2B2B2B, 0xFFD5DAE0, 0xFFDBDEE3, 0xFFC9CDD2, 0xFFE4E7EC, 0xFFE53935};
    KvRoomColors jade{u"翡翠（深い緑）"_s,
        0xFF0E2620, 0xFF1F5245, 0xFFD6E0DB, 0xFFDEE7E2, 0xFFC6D5CE, 0xFFE8EFEB, std::nullopt};
};

// Rooms keep references into this object, so it must outlive the tables. It does: each table's
// function calls this before building its own static, and statics are destroyed in the reverse
// order of their construction.
const Schemes& schemes()
{
    static const Schemes all;
    return all;
}

const KvRoomSpec* findById(const std::vector<KvRoomSpec>& rooms, int id)
{
    const auto it = std::ranges::find(rooms, id, &KvRoomSpec::id);
    return it == rooms.end() ? nullptr : &*it;
}

// Names first, then aliases, each in list order.
const KvRoomSpec* findByName(const std::vector<KvRoomSpec>& rooms, const QString& name)
{
    auto it = std::ranges::find(rooms, name, &KvRoomSpec::name);
    if (it == rooms.end())
        it = std::ranges::find_if(rooms, [&](const KvRoomSpec& room) { return room.aliases.contains(name); });
    return it == rooms.end() ? nullptr : &*it;
}

}  // namespace

const std::vector<KvRoomSpec>& kvRealtimeRooms()
{
    const Schemes& c = schemes();
    // A field left out takes its default, and for the member types that differs from an empty set:
    // room 5 names no playTypes and so is open to everyone, while room 6 gives observeTypes as
    // Types{} and so may be watched by nobody. Each scheme must come from c, since colors is a
    // reference and would dangle on a temporary.
    static const std::vector<KvRoomSpec> rooms{
        {.id = 0, .key = u"official"_s, .name = u"公式対局室"_s, .rated = true, .judge = true,
         .multiGame = true, .playTypes = Types{u"regular"_s, u"special"_s, u"kids"_s},
         .colors = c.navy, .reviewStance = u"kenkai"_s},
        {.id = 1, .key = u"free"_s, .name = u"自由対局室"_s, .personalMatch = true,
         .playTypes = allTypesBut(u"pro"_s), .colors = c.silver, .reviewStance = u"kenkai"_s},
        {.id = 2, .key = u"friendly"_s, .name = u"交遊対局室"_s, .personalMatch = true, .judge = true,
         .multiGame = true, .observeTypes = allTypes(),
         .playTypes = Types{u"regular"_s, u"special"_s, u"kids"_s}, .colors = c.gold,
         .reviewStance = u"kenkai"_s},
        {.id = 3, .key = u"porume"_s, .name = u"ぽるめ対局室"_s, .aliases = {u"キッズ対局室"_s, u"こども対局室"_s},
         .rated = true, .judge = true, .multiGame = true,
         .playTypes = Types{u"regular"_s, u"special"_s, u"kids"_s, u"porume_member"_s},
         .colors = c.emerald, .reviewStance = u"kenkai"_s},
        {.id = 4, .key = u"pro"_s, .name = u"プロ対局室"_s, .rated = true, .judge = true,
         .observeTypes = allTypesBut(u"free"_s), .playTypes = Types{u"pro"_s}, .colors = c.black,
         .reviewStance = u"kenkai"_s},
        {.id = 5, .key = u"mail"_s, .name = u"メール対局室"_s, .personalMatch = true, .judge = true,
         .multiGame = true, .observeTypes = allTypes(), .colors = c.gold,
         .reviewStance = u"kenkai"_s},
        {.id = 6, .key = u"shidou"_s, .name = u"指導対局室"_s, .personalMatch = true, .multiGame = true,
         .observeTypes = Types{},
         .playTypes = Types{u"regular"_s, u"special"_s, u"pro"_s, u"kids"_s}, .colors = c.jade,
         .reviewStance = u"lesson"_s},
    };
    return rooms;
}

const std::vector<KvRoomSpec>& kvMailRooms()
{
    const Schemes& c = schemes();
    // Room 5 here shares its id with a real-time room, so kvRoomById never answers this entry; it
    // is reached by name, by alias or through kvMailRoomOf.
    static const std::vector<KvRoomSpec> rooms{
        {.id = 7, .key = u"mail_ranking"_s, .name = u"ルカノランキング戦"_s,
         .aliases = {u"ランキング対局室"_s, u"ランキング戦"_s}, .judge = true, .multiGame = true,
         .observeTypes = allTypes(), .colors = c.navy, .mailKind = u"ranking"_s,
         .reviewStance = u"kenkai"_s},
        {.id = 5, .key = u"mail_friendly"_s, .name = u"交遊メール対局"_s, .aliases = {u"交遊メール対局室"_s},
         .personalMatch = true, .judge = true, .multiGame = true, .observeTypes = allTypes(),
         .colors = c.gold, .mailKind = u"friendly"_s, .reviewStance = u"kenkai"_s},
        {.id = 8, .key = u"mail_free"_s, .name = u"自由メール対局"_s, .aliases = {u"自由メール対局室"_s},
         .personalMatch = true, .judge = true, .observeTypes = allTypes(), .colors = c.silver,
         .mailKind = u"free"_s, .reviewStance = u"kenkai"_s},
    };
    return rooms;
}

const std::vector<KvRoomSpec>& kvProRooms()
{
    const Schemes& c = schemes();
    // kvCanPlayHere tests noPlay before playTypes, so even "pro" members cannot play in rooms 9
    // and 10.
    static const std::vector<KvRoomSpec> rooms{
        {.id = 9, .key = u"pro_event"_s, .name = u"イベント対局"_s, .aliases = {u"ミルダ"_s}, .rated = true,
         .judge = true, .observeTypes = allTypesBut(u"free"_s), .playTypes = Types{u"pro"_s},
         .noPlay = true, .colors = c.blackGold, .reviewStance = u"kenkai"_s},
        {.id = 10, .key = u"pro_title"_s, .name = u"タイトル棋戦"_s, .rated = true, .judge = true,
         .observeTypes = allTypesBut(u"free"_s), .playTypes = Types{u"pro"_s}, .noPlay = true,
         .colors = c.blackRed, .reviewStance = u"kenkai"_s},
    };
    return rooms;
}

const KvRoomSpec* kvRoomById(std::optional<int> id)
{
    if (!id)
        return nullptr;
    for (const auto* rooms : {&kvRealtimeRooms(), &kvMailRooms(), &kvProRooms()}) {
        if (const KvRoomSpec* room = findById(*rooms, *id))
            return room;
    }
    return nullptr;
}

const KvRoomSpec* kvRoomByName(const QString& text)
{
    const QString name = text.trimmed();
    if (name.isEmpty())
        return nullptr;
    for (const auto* rooms : {&kvRealtimeRooms(), &kvMailRooms(), &kvProRooms()}) {
        if (const KvRoomSpec* room = findByName(*rooms, name))
            return room;
    }
    // Texts that decorate a room's name, as the display names do, still find the room.
    const std::vector<KvRoomSpec>& realtime = kvRealtimeRooms();
    // For example, "自由対局室（無料会員）" equals no name or alias but contains "自由対局室", which gives room 1.
    // Mail and professional rooms are not tried this way, nor are aliases.
    const auto it = std::ranges::find_if(realtime, [&](const KvRoomSpec& room) { return name.contains(room.name); });
    return it == realtime.end() ? nullptr : &*it;
}

// The id may lead back to a different room: "交遊メール対局" gives 5, and kvRoomById(5) is the real-time
// "メール対局室".
std::optional<int> kvRoomIdOfName(const QString& text)
{
    const KvRoomSpec* room = kvRoomByName(text);
    return room ? std::optional<int>(room->id) : std::nullopt;
}

const QHash<QString, int>& kvRoomIdsByName()
{
    // Built once, on the first call. Only names are keys, so an alias such as "ミルダ" is not found
    // here though kvRoomByName knows it.
    static const QHash<QString, int> ids = [] {
        QHash<QString, int> byName;
        for (const auto* rooms : {&kvRealtimeRooms(), &kvProRooms()}) {
            for (const KvRoomSpec& room : *rooms)
                byName.insert(room.name, room.id);
        }
        return byName;
    }();
    return ids;
}

QString kvRoomDisplayName(const QString& name)
{
    if (name == u"自由対局室")
        return u"自由対局室（無料会員）"_s;
    if (name == u"自由メール対局")
        return u"自由メール対局（無料会員）"_s;
    return name;
}

bool kvRoomRated(std::optional<int> id)
{
    const KvRoomSpec* room = kvRoomById(id);
    return room && room->rated;
}

// A known room answers with its own field, so room 6, which leaves judge out, gives false.
bool kvJudgeEnabled(std::optional<int> id)
{
    const KvRoomSpec* room = kvRoomById(id);
    return !room || room->judge;
}

bool kvPersonalMatchAllowed(std::optional<int> id)
{
    const KvRoomSpec* room = kvRoomById(id);
    return !room || room->personalMatch;
}

// The order of the tests matters: an unknown room is open before anything is asked of the member,
// and noPlay overrides the set. In a known room, an empty member type passes only where no set is
// given: room 5 lets it play, room 0 does not.
bool kvCanPlayHere(std::optional<int> id, const QString& memberType)
{
    const KvRoomSpec* room = kvRoomById(id);
    if (!room)
        return true;
    if (room->noPlay)
        return false;
    if (!room->playTypes)
        return true;
    return !memberType.isEmpty() && room->playTypes->contains(memberType);
}

// An empty stance becomes "lesson" in room 6 and "kenkai" in room 0; so does any text other than
// the two tested here.
QString kvReviewStanceOf(std::optional<int> id, const QString& stance)
{
    if (stance == u"kenkai" || stance == u"lesson")
        return stance;
    const KvRoomSpec* room = kvRoomById(id);
    return room ? room->reviewStance : u"kenkai"_s;
}

int kvMailRoomIdOf(const QString& mailKind)
{
    // Any other kind is the friendly room's.
    const KvRoomSpec* room = kvMailRoomOf(mailKind);
    return room ? room->id : 5;
}

const KvRoomSpec* kvMailRoomOf(const QString& mailKind)
{
    if (mailKind.isEmpty())
        return nullptr;
    const std::vector<KvRoomSpec>& rooms = kvMailRooms();
    const auto it = std::ranges::find(rooms, std::optional<QString>(mailKind), &KvRoomSpec::mailKind);
    return it == rooms.end() ? nullptr : &*it;
}

const KvRoomColors& kvMailRoomColorsOf(const QString& mailKind)
{
    const KvRoomSpec* room = kvMailRoomOf(mailKind);
    return room ? room->colors : schemes().gold;
}

// Goes through kvRoomByName, so aliases and decorated names get their room's colours too: "ミルダ"
// gives the black scheme with the gold line.
const KvRoomColors& kvRoomColorsOfName(const QString& name)
{
    const KvRoomSpec* room = kvRoomByName(name);
    return room ? room->colors : schemes().black;
}

}  // namespace korvane_rooms
