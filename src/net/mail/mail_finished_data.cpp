/*
 * Turns the JSON of a finished box into its games and the profiles that go with them. The box
 * reader hands the entries within its bound one by one to the game reader, and a single entry that
 * fails makes the whole box unreadable. The game reader runs through all its members with one
 * shared flag and gives none if any of them cleared it.
 */
#include "net/mail/mail_finished_data.h"

#include "net/game/state_fields.h"
#include "net/mail/mail_bounds.h"
#include "net/mail/mail_fields.h"

#include <algorithm>

std::optional<MailFinishedGame> MailFinishedGame::fromJson(const Json& map)
{
    using namespace mail_bounds;
    bool readable = true;
    const StateFields s(map, readable);
    // Numbers are read within 64 bits and then narrowed with clampToInt, so a value too large for
    // int does not wrap.
    const auto whole = [&](const char* key) {
        return StateFields::clampToInt(mail_fields::whole64Or(s, key, 0, readable));
    };
    MailFinishedGame g;
    g.gameId = mail_fields::whole64Or(s, "game_id", 0, readable);
    g.size = whole("size");
    g.myColor = whole("my_color");
    g.moves = whole("moves");
    g.kind = mail_fields::text(s, "kind", kMaxWordChars, readable);
    g.black = mail_fields::text(s, "black", kMaxWordChars, readable);
    g.white = mail_fields::text(s, "white", kMaxWordChars, readable);
    g.opponent = mail_fields::text(s, "opponent", kMaxWordChars, readable);
    g.resultLabel = mail_fields::text(s, "result_label", kLabelChars, readable);
    g.sTime = mail_fields::text(s, "s_time", kMaxWordChars, readable);
    g.eTime = mail_fields::text(s, "e_time", kMaxWordChars, readable);
    g.timeLabel = mail_fields::text(s, "time_label", kLabelChars, readable);
    g.result = s.objectOrNone("result").value_or(Json::object());
    // The flag is tested after the last read, so a half-filled game never leaves this method.
    if (!readable)
        return std::nullopt;
    return g;
}

std::optional<MailFinishedData> MailFinishedData::fromJson(const Json& map)
{
    bool readable = true;
    const StateFields s(map, readable);
    MailFinishedData data;
    const Json* games = s.value("games");
    if (games && !games->is_array())
        return std::nullopt;
    if (games) {
        // Were the bound 100, a list of 130 would give 100 games and a `dropped` of 30. Entries
        // past the bound are not looked at, so a broken one there does no harm.
        const std::size_t kept = std::min<std::size_t>(games->size(), std::size_t(mail_bounds::kFinishedGames));
        data.games.reserve(qsizetype(kept));
        for (std::size_t i = 0; i < kept; ++i) {
            const Json& item = (*games)[i];
            std::optional<MailFinishedGame> g = item.is_object() ? MailFinishedGame::fromJson(item) : std::nullopt;
            if (!g)
                return std::nullopt;
            data.games.append(std::move(*g));
        }
        data.dropped = qsizetype(games->size() - kept);
    }
    data.profiles = MailBoxData::profilesOf(map);
    return data;
}
