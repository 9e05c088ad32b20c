/*
 * Holds the choices of the setup screen, loads them from a conditions map and composes a map from
 * them again. The constructor sets the sizes for the rank and loads the map over them; choose, set
 * and reset methods then change fields, and _buildConds leaves the state untouched. The room
 * shapes the result: mail rooms add a limit, a game count and absences, ranking mail pins the
 * absences at 1 day, and official rooms send regular handicap. The time, limit and handicap
 * choices each pack two answers into one number, where 2 and 3 mean preferred.
 */
#include "engine/conds/setup_screen_state.h"

#include "engine/conds/conds_numbers.h"
#include "engine/conds/conds_ranges.h"
#include "engine/conds/setup_choices.h"
#include "engine/conds/setup_conds.h"
#include "util/json/json.h"
#include "util/rooms/korvane_rooms.h"

#include <algorithm>

namespace {

// The member `key` when it is a text equal to `text`.
bool condsTextIs(const Json& conds, const char* key, const char* text)
{
    const Json* value = kvjson::member(conds, key);
    return value && value->is_string() && value->get_ref<const Json::string_t&>() == text;
}

// The member `key` as a whole number (a real truncated) when it is a number.
std::optional<qint64> condsWhole(const Json& conds, const char* key)
{
    const Json* value = kvjson::member(conds, key);
    return value ? conds_numbers::truncated(*value) : std::nullopt;
}

// Takes 64 bits so that the test runs before _loadFrom casts to int, where a huge number could
// wrap into 19.
bool isBoardSize(qint64 size)
{
    return size == 19 || size == 13 || size == 9;
}

}  // namespace

SetupScreenState::SetupScreenState(const Json& initialConds, QString roomName, std::optional<int> rankNumber,
                                   std::optional<QString> mailKind)
    : _roomName(std::move(roomName)), _rankNumber(rankNumber), _mailKind(std::move(mailKind))
{
    // The sizes go in before the map is read, because _loadFrom leaves them alone when the map
    // names none. The room name and mail kind are already set by then, and the defaults inside
    // _loadFrom depend on them.
    const std::array<int, 3> sizes = setup_screen::sizeOrderFor(_rankNumber);
    sizeFirst = sizes[0];
    sizeSecond = sizes[1];
    sizeThird = sizes[2];
    _loadFrom(initialConds);
}

bool SetupScreenState::_isMailRoom() const
{
    return _mailKind.has_value() || _roomName.contains(QStringLiteral("メール"));
}

bool SetupScreenState::_isFreeMailRoom() const
{
    // A given mail kind settles the matter; the room name counts only without one.
    if (_mailKind)
        return *_mailKind == u"free";
    return _isMailRoom() && _roomName.contains(QStringLiteral("自由"));
}

bool SetupScreenState::_isRankingMail() const
{
    // An empty optional does not equal any text, so a room without a mail kind is no ranking room,
    // whatever its name.
    return _mailKind == u"ranking";
}

bool SetupScreenState::_mailByo() const
{
    // Ranking mail keeps the default 30 seconds of byo-yomi; other mail rooms get 60.
    return _isMailRoom() && !_isRankingMail();
}

bool SetupScreenState::_isOfficial() const
{
    return korvane_rooms::kvRoomRated(korvane_rooms::kvRoomIdOfName(_roomName))
        || _roomName.contains(QStringLiteral("公式")) || _roomName.contains(QStringLiteral("ぽるめ"));
}

int SetupScreenState::_absentDef() const
{
    return _isRankingMail() ? 1 : 3;
}

int SetupScreenState::_absentMaxDef() const
{
    return _isRankingMail() ? 1 : 5;
}

QList<qint64> SetupScreenState::_absentDays() const
{
    // The braces build a list that holds the number 1; parentheses would take it as a length.
    return _isRankingMail() ? QList<qint64>{1} : setup_screen::_seq(1, 5);
}

int SetupScreenState::_defaultMaxGames() const
{
    return _isFreeMailRoom() ? 1 : 30;
}

bool SetupScreenState::_allEvenOn348() const
{
    return !_isOfficial() && (handiChoice == 1 || handiChoice == 3);
}

BoardCondsCfg& SetupScreenState::cfgOf(int size)
{
    return size == 9 ? cfg9 : size == 13 ? cfg13 : cfg19;
}

const BoardCondsCfg& SetupScreenState::cfgOf(int size) const
{
    return size == 9 ? cfg9 : size == 13 ? cfg13 : cfg19;
}

BoardCondsCfg SetupScreenState::boardDefault(int size) const
{
    return setup_screen::mailBoardDefault(size, _mailByo());
}

void SetupScreenState::_loadFrom(const Json& conds)
{
    // Sizes: the priority list when it names any size, else "size" with its mode.
    const Json* priority = kvjson::member(conds, "size_priority");
    if (priority && priority->is_array() && !priority->empty()) {
        // Entries that are no board size are dropped, and the last size found fills the places
        // left: [13] gives 13, 13, 13 and [9, 19] gives 9, 19, 19.
        QList<int> sizes;
        for (const Json& item : *priority) {
            const std::optional<qint64> size = conds_numbers::integer(item);
            if (size && isBoardSize(*size))
                sizes.append(int(*size));
        }
        if (!sizes.isEmpty()) {
            sizeFirst = sizes[0];
            sizeSecond = sizes.value(1, sizeFirst);
            sizeThird = sizes.value(2, sizeSecond);
        }
    } else if (const Json* size = kvjson::member(conds, "size")) {
        const std::optional<qint64> first = conds_numbers::integer(*size);
        if (first && isBoardSize(*first)) {
            sizeFirst = int(*first);
            if (condsTextIs(conds, "size_mode", "designate")) {
                sizeSecond = sizeThird = sizeFirst;
            } else {
                // The size was checked above, so two entries remain after the removal: a preferred
                // 13 gives 13, 19, 9.
                QList<int> rest{19, 13, 9};
                rest.removeOne(sizeFirst);
                sizeSecond = rest[0];
                sizeThird = rest[1];
            }
        }
    }

    // Time, only with a method given.
    const Json* method = kvjson::member(conds, "time_method");
    if (method && method->is_string()) {
        // An absent time_mode counts as preferred, so NHK without one gives 2 + 1 = 3. An
        // "unlimited" method reads as main time here; limitChoice records the missing limit.
        const int step = condsTextIs(conds, "time_mode", "designate") ? 0 : 2;
        timeChoice = step + (condsTextIs(conds, "time_method", "nhk") ? 1 : 0);
        if (_isMailRoom()) {
            // The added 1 means that a limit holds: preferred unlimited is 2, designated with a
            // limit is 1.
            limitChoice = step + (condsTextIs(conds, "time_method", "unlimited") ? 0 : 1);
            const qint64 games = condsWhole(conds, "max_games").value_or(_defaultMaxGames());
            // A count outside 1 to 30 returns to the default, not to the nearest bound: 0 and 45
            // both give 30.
            maxGames = _isFreeMailRoom() ? 1 : games < 1 || games > 30 ? _defaultMaxGames() : games;
        }
    }

    // Handicap, only with a mode given (a value of another kind counts as none).
    const Json* mode = kvjson::member(conds, "handicap_mode");
    // A null mode counts as given and reads as regular handicap, since condsTextIs matches texts
    // only.
    if (mode && (mode->is_string() || mode->is_null())) {
        const bool designated = condsTextIs(conds, "handicap_pref", "designate");
        const bool free = condsTextIs(conds, "handicap_mode", "free") || condsTextIs(conds, "handicap_mode", "all_even");
        // "all_even" sets the free part too, because buildSetupConds needs both to write it back;
        // when preferred it gives 1 + 2 = 3.
        handiChoice = (free ? 1 : 0) + (designated ? 0 : 2);
        allEven = condsTextIs(conds, "handicap_mode", "all_even");
    }

    // Both accepted values are exact as doubles, so plain equality works. An integer 6 passes as
    // well, and any other komi leaves the current one.
    const Json* komi = kvjson::member(conds, "all_even_komi");
    if (komi && komi->is_number() && (komi->get<double>() == 6.0 || komi->get<double>() == 6.5))
        allEvenKomi = komi->get<double>();

    // Unlike the handicap, a missing stone mode clears both flags. One text matches at most one of
    // them, so loading cannot turn both on.
    stoneFixed = condsTextIs(conds, "stone_mode", "fixed");
    stoneFree = condsTextIs(conds, "stone_mode", "free");

    if (const Json* spacing = kvjson::member(conds, "interval"))
        interval = conds_numbers::integer(*spacing).value_or(interval);

    // Absences are read in every room; only a mail room shows and returns them.
    const auto days = [&](const char* key, qint64 fallback) {
        // Reals are cut before the clamp: 2.9 gives 2 days, and 9 gives 5.
        return std::clamp<qint64>(condsWhole(conds, key).value_or(fallback), 1, 5);
    };
    absentPlay = days("absent_play", _absentDef());
    absentPlayMin = days("absent_play_min", 1);
    absentPlayMax = days("absent_play_max", _absentMaxDef());
    absentEg = days("absent_eg", _absentDef());
    absentEgMin = days("absent_eg_min", 1);
    absentEgMax = days("absent_eg_max", _absentMaxDef());
    // The fields were clamped one by one, so a lowest of 4 can still stand over a value of 2; it
    // drops to 2 here.
    _fixAbsent();
    if (_isRankingMail())
        _forceRankingAbsent();

    // Boards, from their objects only; the flat keys are the first board's copy.
    for (const auto& [size, key] : {std::pair{19, "b19"}, std::pair{13, "b13"}, std::pair{9, "b9"}}) {
        const Json* board = kvjson::member(conds, key);
        // Fitting follows reading, since the range just read decides the stones. fitStones returns
        // a reference to the temporary record, which is copied within this same statement while it
        // still exists.
        cfgOf(size) = BoardCondsCfg::fromConds(board, boardDefault(size)).fitStones(size);
    }
}

Json SetupScreenState::_buildConds() const
{
    const bool nhk = timeChoice == 1 || timeChoice == 3;
    QString timeMethod = nhk ? QStringLiteral("nhk") : QStringLiteral("mochi");
    QString timeMode = timeChoice > 1 ? QStringLiteral("prefer") : QStringLiteral("designate");
    if (_isMailRoom()) {
        // Here the limit's choice decides the mode; the time choice only the method.
        const bool unlimited = limitChoice == 0 || limitChoice == 2;
        timeMode = limitChoice > 1 ? QStringLiteral("prefer") : QStringLiteral("designate");
        if (unlimited)
            timeMethod = QStringLiteral("unlimited");
    }

    // The chosen handicap stays in the state; only the map composed for an official room is
    // changed to regular.
    const bool official = _isOfficial();
    Json conds = setup_screen::buildSetupConds({.allEven = official ? false : allEven,
                                                .cfg13 = cfg13,
                                                .cfg19 = cfg19,
                                                .cfg9 = cfg9,
                                                .handiChoice = official ? 0 : handiChoice,
                                                .interval = interval,
                                                .allEvenKomi = allEvenKomi,
                                                .first = sizeFirst,
                                                .second = sizeSecond,
                                                .third = sizeThird,
                                                .stoneFixed = stoneFixed,
                                                .stoneFree = stoneFree,
                                                .timeMethod = timeMethod,
                                                .timeMode = timeMode});

    if (_isMailRoom()) {
        conds["max_games"] = _isFreeMailRoom() ? 1 : maxGames;
        // The ranking contest fixes every absence at 1 day, whatever the state holds.
        const auto days = [ranking = _isRankingMail()](qint64 value) { return ranking ? qint64(1) : value; };
        conds["absent_play"] = days(absentPlay);
        conds["absent_play_min"] = days(absentPlayMin);
        conds["absent_play_max"] = days(absentPlayMax);
        conds["absent_eg"] = days(absentEg);
        conds["absent_eg_min"] = days(absentEgMin);
        conds["absent_eg_max"] = days(absentEgMax);
    }
    // The repair comes last so that it reaches the absence keys added above as well as the flat
    // keys and the boards. It works on the map, so the state keeps its own bounds.
    return setup_screen::kvFixCondsRanges(conds);
}

void SetupScreenState::_resetCurrentTab()
{
    if (tab == 0) {
        // This reset follows the rank, while resetSizes gives 19, 13, 9 whatever the rank.
        const std::array<int, 3> sizes = setup_screen::sizeOrderFor(_rankNumber);
        sizeFirst = sizes[0];
        sizeSecond = sizes[1];
        sizeThird = sizes[2];
        timeChoice = 0;
        limitChoice = 1;
        maxGames = _defaultMaxGames();
        handiChoice = 0;
        allEven = false;
        allEvenKomi = 6.0;
        stoneFixed = false;
        stoneFree = false;
        interval = 0;
        resetAbsentPlay();
        resetAbsentEg();
        return;
    }
    const int size = tab == 1 ? 19 : tab == 2 ? 13 : 9;
    cfgOf(size) = boardDefault(size);
}

// The bounds only widen: 5 days against a highest of 3 raises the highest to 5.
void SetupScreenState::_fixAbsent()
{
    absentPlayMin = std::min(absentPlayMin, absentPlay);
    absentPlayMax = std::max(absentPlayMax, absentPlay);
    absentEgMin = std::min(absentEgMin, absentEg);
    absentEgMax = std::max(absentEgMax, absentEg);
}

void SetupScreenState::_forceRankingAbsent()
{
    absentPlay = absentPlayMin = absentPlayMax = 1;
    absentEg = absentEgMin = absentEgMax = 1;
}

void SetupScreenState::chooseAbsentPlay(qint64 days)
{
    absentPlay = days;
    _fixAbsent();
}

void SetupScreenState::chooseAbsentEg(qint64 days)
{
    absentEg = days;
    _fixAbsent();
}

// Turning one flag on clears the other, since the map has room for one stone mode; with both off
// it says "any".
void SetupScreenState::setStoneFixed(bool on)
{
    stoneFixed = on;
    if (on)
        stoneFree = false;
}

void SetupScreenState::setStoneFree(bool on)
{
    stoneFree = on;
    if (on)
        stoneFixed = false;
}

void SetupScreenState::resetSizes()
{
    sizeFirst = 19;
    sizeSecond = 13;
    sizeThird = 9;
}

void SetupScreenState::resetAbsentPlay()
{
    absentPlay = _absentDef();
    absentPlayMin = 1;
    absentPlayMax = _absentMaxDef();
}

void SetupScreenState::resetAbsentEg()
{
    absentEg = _absentDef();
    absentEgMin = 1;
    absentEgMax = _absentMaxDef();
}

void SetupScreenState::resetLimit()
{
    limitChoice = 1;
}

void SetupScreenState::resetTime()
{
    timeChoice = 0;
}

void SetupScreenState::resetHandicap()
{
    handiChoice = 0;
    allEven = false;
    allEvenKomi = 6.0;
}

// The stone flags are cleared along with the interval, which brings the stone mode back to "any".
void SetupScreenState::resetInterval()
{
    interval = 0;
    stoneFixed = false;
    stoneFree = false;
}
