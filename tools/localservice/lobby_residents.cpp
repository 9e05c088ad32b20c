/*
 * Holds the lobby's resident members and games in memory, as one list per room, and makes up
 * entries for them on request. Generated entries follow from a running number by remainders alone,
 * with no randomness, so the same calls on a fresh object give the same residents. Changes to
 * games are passed on through the two callbacks set by setGameHost, while members have no such
 * notice and are read through counts. Extra fields for a member are kept apart by uid and laid
 * over an entry by withMemberFields.
 */
#include "localservice/lobby_residents.h"

#include "localservice/member_book.h"
#include "util/json/json.h"

#include <array>
#include <utility>

namespace {

const std::array<const char*, 12> kResidentNames = {
    "はるか", "碁好き太郎", "石の下", "のぞみ", "黒番さん", "白星", "星目", "ケイマ", "大ゲイマ", "天元", "小目", "三々",
};
const std::array<const char*, 8> kResidentRanks = {"5級", "3級", "1級", "初段", "二段", "三段", "五段", "七段"};
const std::array<const char*, 6> kResidentStates = {"online", "seeking", "in_game", "observing", "kentou", "away"};
const std::array<const char*, 4> kResidentRegions = {"東京", "大阪", "北海道", "福岡"};

// The entry's id under `key`, null when it has none.
Json residentId(const Json& entry, const char* key)
{
    // A missing id becomes null, which equals no real id, so such an entry is passed over in
    // comparisons.
    const Json* id = kvjson::member(entry, key);
    return id ? *id : Json();
}

// Every trait comes from n. The factors 7 and 5 share no divisor with the 8 ranks and 6 states, so
// consecutive residents run through all of them. For n = 4 the rank is entry 28 % 8 = 4, 二段, the
// state entry 20 % 6 = 2, "in_game", and chat is off.
Json residentMember(qint64 room, int n)
{
    Json p = Json::object();
    p["uid"] = "r" + std::to_string(room) + "-" + std::to_string(n);
    p["name"] = std::string(kResidentNames[std::size_t(n) % kResidentNames.size()]) + std::to_string(n);
    // The rank number and its label agree, as they do for a member of the book.
    const char* label = kResidentRanks[std::size_t(n * 7) % kResidentRanks.size()];
    const qint64 rank = MemberBook::rankOf(QString::fromUtf8(label));
    p["rank_label"] = label;
    p["klass"] = rank - 1;
    p["kaikyu"] = rank;
    const char* status = kResidentStates[std::size_t(n * 5) % kResidentStates.size()];
    p["status"] = status;
    p["seeking"] = std::string(status) == "seeking";
    p["cond"] = n % 3 == 0 ? "unfit" : "fit";
    p["member"] = n % 4 == 0 ? "特別" : "正";
    p["region"] = kResidentRegions[std::size_t(n) % kResidentRegions.size()];
    p["can_chat"] = n % 9 != 4;
    return p;
}

// The id of a game entry in text form.
QString residentGameId(const Json& entry)
{
    // Text form lets a game be looked up by string whether its id was given as a number or as
    // text.
    const Json* id = kvjson::member(entry, "game");
    return id ? kvjson::textForm(*id) : QString();
}

Json residentGame(qint64 id, int n)
{
    Json g = Json::object();
    g["game"] = id;
    // White takes an even index and black the odd one after it, and the list has an even length,
    // so the two never share a base name.
    g["white"] = std::string(kResidentNames[std::size_t(n * 2) % kResidentNames.size()]) + "W" + std::to_string(n);
    g["black"] = std::string(kResidentNames[std::size_t(n * 2 + 1) % kResidentNames.size()]) + "B" + std::to_string(n);
    g["white_rank"] = kResidentRanks[std::size_t(n + 3) % kResidentRanks.size()];
    g["black_rank"] = kResidentRanks[std::size_t(n + 2) % kResidentRanks.size()];
    const int sizes[] = {19, 13, 9};
    const int size = sizes[n % 3];
    g["size"] = size;
    g["handicap"] = n % 4 == 1 ? 2 : 0;
    // Two branches keep 7 an integer; a conditional expression would turn it into a double beside
    // 6.5.
    if (n % 2 == 0)
        g["komi"] = 6.5;
    else
        g["komi"] = 7;
    g["time_method"] = n % 3 == 2 ? "nhk" : "mochi";
    // As many moves as the board holds with room to spare.
    g["moves"] = 20 + (n * 17) % (size * size / 2);
    g["observers"] = n % 5;
    g["kentou"] = n % 3;
    g["finished"] = n % 6 == 5;
    g["white_left"] = n % 7 == 3;
    g["black_conn"] = n % 8 != 6;
    g["black_not_arrived"] = n % 11 == 9;
    return g;
}

}  // namespace

LobbyResidents::LobbyResidents() = default;

LobbyResidents::~LobbyResidents() = default;

void LobbyResidents::addMember(qint64 room, const Json& player)
{
    const Json* uid = kvjson::member(player, "uid");
    // An entry without a uid could be neither replaced nor removed later, so it is not taken in.
    if (!uid)
        return;
    // A member is in one room at a time: in place within its room, else moved here.
    for (Json& held : _members[room]) {
        if (residentId(held, "uid") == *uid) {
            held = player;
            return;
        }
    }
    removeMember(kvjson::textForm(*uid));
    _members[room].append(player);
}

void LobbyResidents::fillMembers(qint64 room, int count)
{
    QList<Json>& list = _members[room];
    // Fixed before the loop, because the list grows inside it. Filling 9 into an empty room
    // numbers them 0 to 8, and a further 3 continue with 9 to 11.
    const int first = int(list.size());
    for (int n = first; n < first + count; ++n)
        list.append(residentMember(room, n));
}

bool LobbyResidents::removeMember(const QString& uid)
{
    const Json id = kvjson::fromQString(uid);
    for (QList<Json>& list : _members)
        if (list.removeIf([&id](const Json& held) { return residentId(held, "uid") == id; }) > 0)
            return true;
    return false;
}

void LobbyResidents::addGame(qint64 room, const Json& game)
{
    const Json* id = kvjson::member(game, "game");
    if (!id)
        return;
    bool replaced = false;
    for (Json& held : _games[room]) {
        if (residentId(held, "game") == *id) {
            held = game;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        _games[room].append(game);
    // The host hears of a replaced game just as of a new one, so it has to accept an id it already
    // knows.
    if (_listed)
        _listed(room, game, false);
}

void LobbyResidents::fillGames(qint64 room, int count)
{
    for (int n = 0; n < count; ++n) {
        QList<Json>& list = _games[room];
        // The id and the pattern number are separate counters: a game that takes its id elsewhere,
        // as in populateDemo, does not shift the pattern of the next filled ones.
        const Json game = residentGame(_nextGame++, _gamesFilled++);
        list.append(game);
        if (_listed)
            _listed(room, game, true);
    }
}

bool LobbyResidents::removeGame(const QString& id)
{
    for (QList<Json>& list : _games) {
        if (list.removeIf([&id](const Json& held) { return residentGameId(held) == id; }) > 0) {
            if (_unlisted)
                _unlisted(id);
            return true;
        }
    }
    return false;
}

void LobbyResidents::clear()
{
    // The games are moved out first, so the host's callbacks below run when the lists are already
    // empty. The id counters are not reset, and later filled games get new ids.
    const QHash<qint64, QList<Json>> games = std::exchange(_games, {});
    _members.clear();
    _memberFields.clear();
    _telop.reset();
    if (_unlisted)
        for (const QList<Json>& list : games)
            for (const Json& game : list)
                _unlisted(residentGameId(game));
}

void LobbyResidents::setGameHost(GameListed listed, GameUnlisted unlisted)
{
    _listed = std::move(listed);
    _unlisted = std::move(unlisted);
    // Games already held are announced to the new host at once, so it may be set before or after
    // the rooms are filled.
    if (_listed)
        for (auto it = _games.cbegin(); it != _games.cend(); ++it)
            for (const Json& game : it.value())
                _listed(it.key(), game, false);
}

QHash<qint64, qint64> LobbyResidents::counts() const
{
    QHash<qint64, qint64> counts;
    for (auto it = _members.cbegin(); it != _members.cend(); ++it)
        counts[it.key()] += it->size();
    return counts;
}

// The new object replaces the earlier fields as a whole, without merging; a value that is not an
// object, such as null, drops them.
void LobbyResidents::setMemberFields(const QString& uid, const Json& fields)
{
    if (fields.is_object())
        _memberFields[uid] = fields;
    else
        _memberFields.remove(uid);
}

Json LobbyResidents::withMemberFields(const QString& uid, Json entry) const
{
    const auto it = _memberFields.constFind(uid);
    if (it == _memberFields.cend())
        return entry;
    // A field set for the member wins over the entry's own value of the same name. The entry is a
    // copy, so the held one is unchanged.
    for (auto field = it->begin(); field != it->end(); ++field)
        entry[field.key()] = field.value();
    return entry;
}

void LobbyResidents::populateDemo()
{
    // The official room (0), then a few members in the free (1) and friendly (2) rooms.
    fillMembers(0, 9);
    fillMembers(1, 3);
    fillMembers(2, 2);
    fillGames(0, 5);
    // Pattern number 1 makes this a 13-line game with handicap 2 and komi 7. It goes in through
    // addGame, so the host gets false as its last argument, unlike the true of the five filled
    // games.
    Json relay = residentGame(_nextGame++, 1);
    relay["event_title"] = "【中継】コルヴァン名人戦 第一局";
    addGame(9, relay);
    setTelop(QStringLiteral("ローカルのテスト用サービスです。どなたでも、どの名前でも入室できます。"));
}
