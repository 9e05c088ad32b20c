// The operations of MailAnticipationClient on one correspondence game.
#include "net/mail/mail_anticipation_client.h"

#include "net/mail/mail_reply.h"
#include "util/json/json.h"

#include <QStringList>

namespace {

// The trailing slash matters: _gameGet and _gamePost append the game number straight to it, so
// game 42 becomes /api/mail/games/42.
const QString kGamesPath = QStringLiteral("/api/mail/games/");

// The JSON key is spelt "color" although the code says colour. The other body builders in this
// namespace and arbitrateBody322 start from this object, so a key added here reaches their
// requests too.
Json colourBody(int colour)
{
    Json body = Json::object();
    body["color"] = colour;
    return body;
}

// The seconds go out exactly as given, with no lower bound, unlike in arbitrateBody322.
Json colourSecondsBody(int colour, qint64 seconds)
{
    Json body = colourBody(colour);
    body["seconds"] = seconds;
    return body;
}

// Shared by play() and playIfHit(), so both describe a move with the same four keys. The
// coordinates are not checked here; the caller must pass a point of the board.
Json pointBody(int colour, int x, int y, qint64 seconds)
{
    Json body = colourBody(colour);
    body["x"] = x;
    body["y"] = y;
    body["seconds"] = seconds;
    return body;
}

// Returns a copy, so the result does not depend on the reply staying alive. A missing member and
// one that is no object both give nullopt.
std::optional<Json> replySnapshot(const Json& reply)
{
    const Json* snapshot = kvjson::member(reply, "snapshot");
    return snapshot && snapshot->is_object() ? std::optional(*snapshot) : std::nullopt;
}

}  // namespace

namespace mail_anticipation_client {

// Builds the query with its leading question mark, or an empty string when nothing is asked, so
// _gameGet can append the result blindly. Viewer 2 with history gives "?viewer=2&history=1";
// history alone gives "?history=1".
QString mailGameViewQuery(bool history, std::optional<int> viewer)
{
    QStringList parts;
    // Tests whether a viewer was given, not its value: a viewer of 0 is still sent.
    if (viewer)
        parts.append(QStringLiteral("viewer=") + QString::number(*viewer));
    if (history)
        parts.append(QStringLiteral("history=1"));
    return parts.isEmpty() ? QString() : QStringLiteral("?") + parts.join(u'&');
}

}  // namespace mail_anticipation_client

// Common body of resign() and arbitrate(), where the time used is optional. Without seconds the
// key is left out, which differs from sending 0; a negative count is raised to 0, so -3 goes out
// as 0.
Json MailAnticipationClient::arbitrateBody322(int colour, std::optional<qint64> seconds)
{
    Json body = colourBody(colour);
    if (seconds)
        body["seconds"] = std::max<qint64>(*seconds, 0);
    return body;
}

// The query must be empty or bring its own question mark, since it is joined directly to the game
// number.
Pending<Json> MailAnticipationClient::_gameGet(qint64 gameId, const QString& query)
{
    return _getJson(kGamesPath + QString::number(gameId) + query);
}

// The suffix must begin with a slash and be plain Latin-1 text: game 42 with "/play" posts to
// /api/mail/games/42/play.
Pending<Json> MailAnticipationClient::_gamePost(qint64 gameId, const char* suffix, const Json& body)
{
    return _post(kGamesPath + QString::number(gameId) + QLatin1String(suffix), body);
}

// The one reader for actions that answer with a play result: play, pass, resign, arbitrate,
// reportTimeout and endgame all pass through it, so a change in that reply is handled here.
Pending<MailPlayResult> MailAnticipationClient::_played(const Pending<Json>& reply)
{
    return mail_reply::read<MailPlayResult>(this, reply, MailPlayResult::fromJson, "play result");
}

// Counterpart of _played for the two conditional moves, playIfHit and passIfHit, whose replies
// have a different shape.
Pending<MailHitCheckResult> MailAnticipationClient::_hitChecked(const Pending<Json>& reply)
{
    return mail_reply::read<MailHitCheckResult>(this, reply, MailHitCheckResult::fromJson, "hit check");
}

// Asks for the game as one colour sees it, without history, and reads just the "snapshot" member.
// A reply lacking that object makes the reader return nullopt, just as an unreadable snapshot
// does.
Pending<MailSnapshot> MailAnticipationClient::snapshot(qint64 gameId, int viewer)
{
    const auto read = [](const Json& reply) {
        const std::optional<Json> snapshot = replySnapshot(reply);
        return snapshot ? MailSnapshot::fromJson(*snapshot) : std::nullopt;
    };
    return mail_reply::read<MailSnapshot>(this, _gameGet(gameId, QStringLiteral("?viewer=") + QString::number(viewer)), read,
                                   "snapshot");
}

// Uses map instead of mail_reply::read, so the extraction has no way to reject the reply. The info
// panel copes with a colour that has no label by showing a dash.
Pending<QMap<int, QString>> MailAnticipationClient::gameRankLabels(qint64 gameId)
{
    return _gameGet(gameId, {}).map(this, MailGameView::rankLabelsOf);
}

// Like gameRankLabels and gameSeat, this sends its own GET without a viewer; the three share no
// cached reply.
Pending<QMap<int, QString>> MailAnticipationClient::gameNames(qint64 gameId)
{
    return mail_reply::read<QMap<int, QString>>(this, _gameGet(gameId, {}), MailGameSeat::namesOf, "names");
}

Pending<MailGameSeat> MailAnticipationClient::gameSeat(qint64 gameId)
{
    return mail_reply::read<MailGameSeat>(this, _gameGet(gameId, {}), MailGameSeat::fromJson, "seat");
}

Pending<MailGameView> MailAnticipationClient::gameView(qint64 gameId, bool history, std::optional<int> viewer)
{
    return mail_reply::read<MailGameView>(this, _gameGet(gameId, mail_anticipation_client::mailGameViewQuery(history, viewer)),
                                   MailGameView::fromJson, "game view");
}

// The reply is reduced to its "revealed" list of moves; nothing else in it reaches the caller.
Pending<QList<MailMove>> MailAnticipationClient::start(qint64 gameId, int colour)
{
    const auto read = [](const Json& reply) { return MailMove::listOf(reply, "revealed"); };
    return mail_reply::read<QList<MailMove>>(this, _gamePost(gameId, "/start", colourBody(colour)), read, "revealed moves");
}

Pending<MailPlayResult> MailAnticipationClient::play(qint64 gameId, int colour, int x, int y, const MailLines& lines,
                                                     qint64 seconds)
{
    Json body = pointBody(colour, x, y, seconds);
    // The key is left out when there are no lines, so an empty list is never sent. pass() follows
    // the same rule.
    if (!lines.isEmpty())
        body["anticipation"] = mailLinesToJson(lines);
    return _played(_gamePost(gameId, "/play", body));
}

Pending<MailPlayResult> MailAnticipationClient::pass(qint64 gameId, int colour, qint64 seconds,
                                                     const MailLines& anticipation)
{
    Json body = colourSecondsBody(colour, seconds);
    if (!anticipation.isEmpty())
        body["anticipation"] = mailLinesToJson(anticipation);
    return _played(_gamePost(gameId, "/pass", body));
}

Pending<MailPlayResult> MailAnticipationClient::resign(qint64 gameId, int colour, std::optional<qint64> seconds)
{
    return _played(_gamePost(gameId, "/resign", arbitrateBody322(colour, seconds)));
}

Pending<MailPlayResult> MailAnticipationClient::arbitrate(qint64 gameId, int colour, std::optional<qint64> seconds)
{
    return _played(_gamePost(gameId, "/arbitration", arbitrateBody322(colour, seconds)));
}

Pending<MailPlayResult> MailAnticipationClient::reportTimeout(qint64 gameId, int colour, qint64 seconds)
{
    return _played(_gamePost(gameId, "/timeout", colourSecondsBody(colour, seconds)));
}

// Sends one step of the endgame negotiation. MailGameScreenState::_egAct calls it with a point and
// side for a tap on the board, or with just the action for most buttons.
Pending<MailPlayResult> MailAnticipationClient::endgame(qint64 gameId, const QString& action, int colour,
                                                        std::optional<int> x, std::optional<int> y,
                                                        std::optional<bool> own)
{
    Json body = Json::object();
    body["action"] = kvjson::fromQString(action);
    body["color"] = colour;
    // Each of the three optional keys depends on presence, not truth: own=false and x=0 are real
    // values and must be sent. A tap on the left edge of the opponent's side carries both.
    if (own)
        body["own"] = *own;
    if (x)
        body["x"] = *x;
    if (y)
        body["y"] = *y;
    return _played(_gamePost(gameId, "/endgame", body));
}

Pending<MailEgOpenResult> MailAnticipationClient::endgameOpen(qint64 gameId, int colour)
{
    return mail_reply::read<MailEgOpenResult>(this, _gamePost(gameId, "/endgame_open", colourBody(colour)),
                                       MailEgOpenResult::fromJson, "endgame clock");
}

// The body of the reply is thrown away; std::monostate tells the caller that the request is done
// and nothing more.
Pending<std::monostate> MailAnticipationClient::endgameClose(qint64 gameId, int colour)
{
    return _gamePost(gameId, "/endgame_close", colourBody(colour)).map(this, [](const Json&) { return std::monostate{}; });
}

Pending<std::optional<MailSnapshot>> MailAnticipationClient::endgameSend(qint64 gameId, int colour)
{
    const auto read = [](const Json& reply) -> std::optional<std::optional<MailSnapshot>> {
        const Json* snapshot = kvjson::member(reply, "snapshot");
        // An absent or null snapshot is a valid answer here, unlike in snapshot(): the result is
        // present but holds no snapshot, which is why the reader returns an optional inside an
        // optional.
        if (!snapshot || snapshot->is_null())
            return std::optional<MailSnapshot>();
        std::optional<MailSnapshot> snap = MailSnapshot::fromJson(*snapshot);
        return snap ? std::optional(std::move(snap)) : std::nullopt;
    };
    return mail_reply::read<std::optional<MailSnapshot>>(this, _gamePost(gameId, "/endgame_send", colourBody(colour)), read,
                                                  "snapshot");
}

// Sends the same body as play() without anticipation lines, to another endpoint, and reads a hit
// check in place of a play result.
Pending<MailHitCheckResult> MailAnticipationClient::playIfHit(qint64 gameId, int colour, int x, int y, qint64 seconds)
{
    return _hitChecked(_gamePost(gameId, "/play_if_hit", pointBody(colour, x, y, seconds)));
}

Pending<MailHitCheckResult> MailAnticipationClient::passIfHit(qint64 gameId, int colour, qint64 seconds)
{
    return _hitChecked(_gamePost(gameId, "/pass_if_hit", colourSecondsBody(colour, seconds)));
}

Pending<std::monostate> MailAnticipationClient::attachMessage(qint64 gameId, int colour, const QString& body,
                                                               const QString& title)
{
    Json request = colourBody(colour);
    request["body"] = kvjson::fromQString(body);
    // Trimming serves the test alone: a title of blanks is left out, while any other title is sent
    // with its surrounding spaces intact.
    if (!title.trimmed().isEmpty())
        request["title"] = kvjson::fromQString(title);
    return _gamePost(gameId, "/attach_message", request).map(this, [](const Json&) { return std::monostate{}; });
}

// Not tied to a stored game: neither a game number nor a colour is sent, so the path is written
// out in full instead of going through _gamePost.
Pending<MailAntCheck> MailAnticipationClient::checkAnticipation(const MailLines& lines, bool rootAfterPass)
{
    Json body = Json::object();
    body["lines"] = mailLinesToJson(lines);
    // Sent only when true; leaving the key out stands for false.
    if (rootAfterPass)
        body["root_after_pass"] = true;
    return mail_reply::read<MailAntCheck>(this, _post(QStringLiteral("/api/mail/anticipation/check"), body),
                                   MailAntCheck::fromJson, "anticipation check");
}
