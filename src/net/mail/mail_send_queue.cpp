/*
 * Turns queued rows into JSON, labels and preview text, sets apart the mails that go along with a
 * game's move, and judges from a game's state whether the server took a row. A row is either a
 * move draft or a mail draft; code handling both tests for the move first and reads the rest as a
 * mail, so a further alternative would need its own branch in each such place. Three functions
 * serve remembered requests: mailRowFingerprint names the action, mailRecordCount gives the record
 * count kept with it, and draftStandsIn later holds that count against a newer state.
 */
#include "net/mail/mail_send_queue.h"

#include "messages/mail_msg.h"
#include "net/mail/mail_game_core.h"
#include "net/mail/mail_game_view.h"
#include "net/mail/mail_snapshot.h"
#include "util/json/json.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace mail_room_screen {

Json draftToJson(const MailQueueValue& item)
{
    if (const auto* move = std::get_if<MailMoveDraft>(&item))
        return mail_game_core::moveDraftToJson(*move);
    const MailDraft& mail = std::get<MailDraft>(item);
    Json row = Json::object();
    row["kind"] = "mail";
    row["to"] = kvjson::fromQString(mail.to);
    row["title"] = kvjson::fromQString(mail.title);
    row["body"] = kvjson::fromQString(mail.body);
    row["game_id"] = mail.gameId;
    return row;
}

Json queueToJson(const MailSendQueue& queue)
{
    Json items = Json::array();
    // Null rows are skipped, so the array can be shorter than the queue.
    for (const MailQueueItem& item : queue)
        if (item)
            items.push_back(draftToJson(*item));
    return items;
}

QString queueItemLabel(const MailQueueValue& item)
{
    if (const auto* move = std::get_if<MailMoveDraft>(&item)) {
        // The endgame flag is tested before pass, so a draft with both set is labelled as a
        // proposal.
        if (move->endgame)
            return MailMsg::queueEndgameLabel(move->gameId, move->opponent);
        if (move->pass)
            return MailMsg::queuePassLabel(move->gameId, move->opponent);
        return MailMsg::queueMoveLabel(move->gameId, move->opponent);
    }
    const MailDraft& mail = std::get<MailDraft>(item);
    return MailMsg::queueMailLabel(mail.to, mail.title);
}

QString draftViewText(const MailQueueValue& item)
{
    if (const auto* move = std::get_if<MailMoveDraft>(&item)) {
        QString text = queueItemLabel(item);
        // A draft without anticipation lines is noted as having 0; a proposal gets no such note.
        if (!move->endgame)
            text += u'\n' + MailMsg::draftViewAntNote(move->anticipation ? move->anticipation->size() : 0);
        text += u"\n\n"_s;
        if (move->endgame)
            return text + u"この便は［送信］ボタンで相手方に送られます（終局案・パス・添え文は1通に同封されます）。"_s + u'\n'
                   + u"この行は取消できません（取り下げたいときは対局を開き、[再開]等の協議の操作で行います）。"_s;
        if (move->pass)
            return text + u"このパスは［送信］ボタンで相手方に送られます。"_s + u'\n'
                   + u"［戻る］ボタンで想定図の作成・追加・消去ができます。"_s;
        return text + u"この着手は［送信］ボタンで相手方に送られます（送信までこの対局の盤面は閲覧のみです）。"_s + u'\n'
               + u"［戻る］ボタンで想定図の作成・追加・消去ができます（着手は戻しません）。"_s;
    }
    const MailDraft& mail = std::get<MailDraft>(item);
    return u"宛先："_s + mail.to + u'\n' + u"標題："_s + (mail.title.isEmpty() ? u"(無題)"_s : mail.title) + u"\n\n"_s
           + mail.body + u"\n\n"_s + u"このメッセージは［送信］ボタンで送られます。"_s;
}

QStringList composeNoteLines(const QString& recipient, qint64 gameId)
{
    if (recipient.isEmpty())
        return {u"宛先：（未選択）"_s, u"（一覧で相手のメール・対局を選択してください）"_s};
    return {u"宛先："_s + recipient,
            gameId <= 0 ? u"（宛先は一覧の行選択から自動で決まります）"_s : MailMsg::composeGameNote(gameId)};
}

QSet<qint64> queuedMoveGids(const MailSendQueue& queue)
{
    // Passes and endgame proposals count here too, unlike in mailClockRunningGames, so a mail can
    // go along with any of them.
    QSet<qint64> gids;
    for (const MailQueueItem& item : queue)
        if (const auto* move = std::get_if<MailMoveDraft>(item.get()))
            gids.insert(move->gameId);
    return gids;
}

bool attachToKifuMail(const MailQueueValue& item, const QSet<qint64>& moveGids)
{
    const auto* mail = std::get_if<MailDraft>(&item);
    // Mail to the office stays an ordinary row even when its game has a move queued;
    // officeMailBody names the game in the text instead.
    return mail && mail->gameId >= 1 && mail->to != mailOffice() && moveGids.contains(mail->gameId);
}

QString mailOffice()
{
    return u"事務局"_s;
}

QString officeMailBody(const MailDraft& mail)
{
    if (mail.gameId < 1)
        return mail.body;
    const QString about = u"対局#"_s + QString::number(mail.gameId) + u" について"_s;
    return mail.body.isEmpty() ? about : about + u"\n\n"_s + mail.body;
}

qsizetype MailAttachables::count() const
{
    qsizetype n = 0;
    for (const MailSendQueue& list : mails)
        n += list.size();
    return n;
}

MailSendQueue MailAttachables::take(qint64 gameId)
{
    return mails.take(gameId);
}

MailSendQueue MailAttachables::takeAll()
{
    // Follows games, which holds the order the games were first met in, rather than the key order
    // of mails. A game already fetched with take() adds nothing.
    MailSendQueue all;
    for (qint64 game : games)
        all += mails.take(game);
    mails.clear();
    return all;
}

MailAttachables takeAttachables(MailSendQueue& queue)
{
    // Collected from the whole queue before the loop, so a mail queued ahead of its game's move is
    // still taken out. Both resulting lists keep queue order, and the rows must not be null, as
    // the loop dereferences them unchecked.
    const QSet<qint64> gids = queuedMoveGids(queue);
    MailAttachables out;
    MailSendQueue kept;
    for (const MailQueueItem& item : queue) {
        if (!attachToKifuMail(*item, gids)) {
            kept << item;
            continue;
        }
        const qint64 game = std::get<MailDraft>(*item).gameId;
        if (!out.mails.contains(game))
            out.games << game;
        out.mails[game] << item;
    }
    queue = kept;
    return out;
}

int mailClockRunningGames(const MailSendQueue& queue)
{
    // A set, so several rows of one game count once; proposals are left out.
    QSet<qint64> games;
    for (const MailQueueItem& item : queue)
        if (const auto* move = std::get_if<MailMoveDraft>(item.get()); move && !move->endgame)
            games.insert(move->gameId);
    return int(games.size());
}

}  // namespace mail_room_screen

namespace mail_room_screen {

std::optional<int> mailMySeatOf(const MailGameSeat& seat, const QString& me)
{
    // A reader colour given by the state settles the matter: a value other than 1 or 2 means no
    // seat, even if a name matches. Names are compared only when no such colour is given.
    if (seat.hasReaderColor) {
        if (seat.readerColor == 1 || seat.readerColor == 2)
            return seat.readerColor;
        return std::nullopt;
    }
    std::optional<int> colour;
    for (auto it = seat.names.cbegin(); it != seat.names.cend(); ++it)
        if (it.value() == me)
            colour = it.key();
    return colour;
}

}  // namespace mail_room_screen

namespace {

// A record that holds every move the state counts; one shorter leaves moves out, and which
// ones it does not say.
bool recordCoversCount(const MailSnapshot& state)
{
    // With 42 moves counted, a history of 40 does not cover them and one of 42 does. A history
    // given without a count is taken as whole.
    return state.historyGiven && (!state.movesGiven || state.history.size() >= state.moves);
}

}  // namespace

namespace mail_room_screen {

MailRowFate draftStandsIn(const MailMoveDraft& draft, qint64 movesAtRequest, const MailSnapshot& state)
{
    // A proposal is judged by the pending mark alone; status and movesAtRequest play no part.
    // While the mark still shows the draft's own colour, the proposal has not been taken.
    if (draft.endgame)
        return state.egMailPending != draft.color ? MailRowFate::stands : MailRowFate::notTaken;
    if (state.status == u"negotiation"_s || state.status == u"finished"_s)
        return MailRowFate::stands;
    // A negative count means the record's length at the request is not known, so there is no entry
    // to compare.
    if (state.status != u"playing"_s || movesAtRequest < 0)
        return MailRowFate::unknown;
    // movesAtRequest is also the index of the first entry added after the request. Sent at 40, the
    // row is looked for at history[40]: its own colour there means it stands, another colour
    // leaves it unknown, and a history of only 40 entries means it was not taken.
    if (recordCoversCount(state)) {
        // The row was sent on the member's turn and nothing else of the member's can move
        // this game while it is queued, so the record's entry at that number is the row's
        // if any.
        if (movesAtRequest < state.history.size())
            return state.history.at(movesAtRequest).color == draft.color ? MailRowFate::stands : MailRowFate::unknown;
        return MailRowFate::notTaken;
    }
    // Without a whole record only a count that has not gone past the request's tells.
    if (!state.historyGiven && state.movesGiven && state.moves <= movesAtRequest)
        return MailRowFate::notTaken;
    // A bare count of 41 after a request at 40 shows that something was played but not by whom, so
    // it cannot confirm the row. A record given but too short ends here as well.
    return MailRowFate::unknown;
}

std::optional<qint64> mailRecordCount(const MailSnapshot& state)
{
    // A record shorter than the counted moves gives no count at all, instead of falling back to
    // state.moves, because draftStandsIn uses the result as an index into the history.
    if (state.historyGiven)
        return recordCoversCount(state) ? std::optional<qint64>(state.history.size()) : std::nullopt;
    if (state.movesGiven)
        return state.moves;
    return std::nullopt;
}

QString mailRowFingerprint(const MailQueueValue& item)
{
    // Two rows with the same action get the same fingerprint, so it does not identify a single
    // row. A move's anticipation lines are left out, which lets a copy with other lines keep its
    // request, and coordinates enter only for a real move. A mail is hashed through draftToJson,
    // so changing its JSON form there would stop fingerprints already stored from matching.
    Json key = Json::object();
    if (const auto* move = std::get_if<MailMoveDraft>(&item)) {
        key["kind"] = kvjson::fromQString(move->kind());
        key["game_id"] = move->gameId;
        key["color"] = move->color;
        if (!move->endgame && !move->pass) {
            key["x"] = move->x;
            key["y"] = move->y;
        }
    } else {
        key = draftToJson(item);
    }
    return QString::fromLatin1(QCryptographicHash::hash(kvjson::dumpBytes(key), QCryptographicHash::Sha256).toHex());
}

}  // namespace mail_room_screen
