/*
 * Converts queued moves and the unsent compose area to and from the JSON of the room's queue, and
 * builds the rows for passes and endgame proposals. A stored row is read in two stages: the plain
 * fields first, with one flag collecting bad numbers, then the anticipation lines, which go
 * through an AnticipationBuilder so that just the acceptable ones remain. Builders and reader
 * agree that no lines means an absent value, never an empty list. Nothing here keeps state between
 * calls.
 */
#include "net/mail/mail_game_core.h"

#include "net/game/state_fields.h"
#include "net/mail/anticipation_builder.h"
#include "net/mail/mail_bounds.h"
#include "net/mail/mail_fields.h"
#include "util/json/json.h"
#include "util/rooms/korvane_rooms.h"

namespace mail_game_core {

namespace {

Failure draftFormatError(const char* what)
{
    return Failure::decode(QStringLiteral("queued move: %1").arg(QLatin1String(what)));
}

}  // namespace

// The pass and endgame flags are not written themselves: they travel in "kind", and
// moveDraftFromJson rebuilds them from that word. Keep the order of the assignments, since
// sameQueuePayload compares text.
Json moveDraftToJson(const MailMoveDraft& draft)
{
    Json row = Json::object();
    row["kind"] = kvjson::fromQString(draft.kind());
    row["game_id"] = draft.gameId;
    row["color"] = draft.color;
    row["x"] = draft.x;
    row["y"] = draft.y;
    row["seconds"] = draft.seconds;
    row["opponent"] = kvjson::fromQString(draft.opponent);
    row["anticipation"] = draft.anticipation ? mailLinesToJson(*draft.anticipation) : Json();
    return row;
}

Outcome<MailMoveDraft> moveDraftFromJson(const Json& map)
{
    if (!map.is_object())
        return Outcome<MailMoveDraft>::failed(draftFormatError("not an object"));
    // Shared by reference with the field readers below, which clear it on a bad number. It is
    // tested once after the last numeric field, so a number read later than that test would go
    // unchecked.
    bool readable = true;
    const StateFields s(map, readable);
    MailMoveDraft draft;
    const QString kind = mail_fields::word(s, "kind");
    // Any other word, or none, leaves both flags false, which makes the row an ordinary move with
    // a point.
    draft.pass = kind == QLatin1String("pass");
    draft.endgame = kind == QLatin1String("endgame");
    draft.gameId = mail_fields::whole64Or(s, "game_id", 0, readable);
    const auto whole = [&](const char* key) {
        // Read as 64 bits and then limited to the range of int, so a huge stored number cannot
        // wrap round. The game number above keeps its full width.
        return StateFields::clampToInt(mail_fields::whole64Or(s, key, 0, readable));
    };
    draft.color = whole("color");
    draft.x = whole("x");
    draft.y = whole("y");
    draft.seconds = whole("seconds");
    if (!readable)
        return Outcome<MailMoveDraft>::failed(draftFormatError("a number that is none"));
    draft.opponent = mail_fields::word(s, "opponent");
    const Json* lines = kvjson::member(map, "anticipation");
    const Outcome<std::optional<MailLines>> read = antFromJson(lines ? *lines : Json());
    // Bad coordinates in the lines fail the whole row, while lines that are merely unacceptable
    // have already been dropped by antFromJson.
    if (!read.ok())
        return Outcome<MailMoveDraft>::failed(read.failure());
    draft.anticipation = read.value();
    return Outcome<MailMoveDraft>::success(std::move(draft));
}

Outcome<std::optional<MailLines>> antFromJson(const Json& value)
{
    using Read = Outcome<std::optional<MailLines>>;
    if (!value.is_array())
        return Read::success(std::nullopt);
    // The stored queue may come from another copy of the program: a line the move could
    // not carry is dropped, never the row with its move.
    AnticipationBuilder kept;
    // Counts lines the builder took, not lines read, so refused ones do not use up the allowance.
    qsizetype count = 0;
    for (const Json& item : value) {
        if (count >= mail_bounds::kAntLines)
            break;
        if (!item.is_array())
            continue;
        QList<Pt> line;
        for (const Json& point : item) {
            // Items beyond the second are ignored: [3, 4, 9] reads as the point 3, 4.
            if (!point.is_array() || point.size() < 2)
                continue;
            if (!point[0].is_number() || !point[1].is_number())
                return Read::failed(draftFormatError("a point that is no numbers"));
            line.append(Pt{StateFields::truncatedInt(point[0]).value_or(0), StateFields::truncatedInt(point[1]).value_or(0)});
            // Longer than a line may be: the builder refuses it whatever follows.
            if (line.size() > mail_bounds::kAntLinePoints)
                break;
        }
        // A line of one point (a stopped single pass) does not survive storing.
        if (line.size() >= 2 && !kept.addLine(line))
            ++count;
    }
    return Read::success(kept.isEmpty() ? std::nullopt : std::optional(kept.build()));
}

// The row is filled by position, so the order of the fields in MailMoveDraft matters here. The
// point -1, -1 stands for no point, and the flags true, false mark a pass.
MailMoveDraft mailPassDraft(const std::optional<MailLines>& lines, int colour, qint64 gameId, const QString& opponent,
                            int seconds)
{
    // An empty list is no lines, as a row never carries an empty one.
    return MailMoveDraft{gameId, colour, -1, -1, seconds, true, false, lines && !lines->isEmpty() ? lines : std::nullopt,
                         opponent};
}

MailMoveDraft mailEndgameSendDraft(int colour, qint64 gameId, const QString& opponent)
{
    return MailMoveDraft{gameId, colour, -1, -1, 0, false, true, std::nullopt, opponent};
}

// Works on a copy and leaves the given draft untouched. Passing no lines removes those the draft
// had.
MailMoveDraft draftWithAnticipation(const MailMoveDraft& draft, const std::optional<MailLines>& lines)
{
    MailMoveDraft out = draft;
    out.anticipation = lines && !lines->isEmpty() ? lines : std::nullopt;
    return out;
}

// Three of the four parameters are text and their order differs from that of the keys, so swapped
// arguments would compile unnoticed.
Json composeToJson(const QString& body, qint64 gameId, const QString& title, const QString& recipient)
{
    Json compose = Json::object();
    compose["to"] = kvjson::fromQString(recipient);
    compose["title"] = kvjson::fromQString(title);
    compose["body"] = kvjson::fromQString(body);
    compose["game_id"] = gameId;
    return compose;
}

bool sameQueuePayload(const Json& a, const Json& b)
{
    return kvjson::dump(a) == kvjson::dump(b);
}

QString mailRoomCenterLabel(const QString& kind)
{
    const KvRoomSpec* room = korvane_rooms::kvMailRoomOf(kind);
    return room ? room->name : QStringLiteral("メール対局");
}

}  // namespace mail_game_core
