/*
 * Builds plain values from a snapshot, a queue or a mail and changes none of them. The replay
 * functions turn a snapshot into JSON and a record header. The two endgame functions work as a
 * pair: the set from egQueuedGids is taken first and later handed to egQueuedOnReturn with the
 * newer queue, so that only a row for a game absent from that set is found. The reply functions
 * make the title, the quoted body and the status text separately.
 */
#include "net/mail/mail_room_open.h"

#include "net/mail/mail_room_texts.h"
#include "util/json/json.h"

using namespace Qt::StringLiterals;

namespace mail_room_screen {

QList<Json> mailReplayMoves(const MailSnapshot& snapshot)
{
    QList<Json> moves;
    moves.reserve(snapshot.history.size());
    for (const SgfMove& m : snapshot.history) {
        Json move = Json::object();
        move["color"] = m.color == 1 ? "B" : "W";
        // A pass keeps its place in the list with null coordinates, so the move numbers still
        // match the history.
        move["x"] = m.isPass() ? Json() : Json(m.x);
        move["y"] = m.isPass() ? Json() : Json(m.y);
        moves << std::move(move);
    }
    return moves;
}

Json mailReplayConds(const MailSnapshot& snapshot)
{
    Json conds = Json::object();
    // Either sign of an unlimited game is enough, and it wins over the times the snapshot may also
    // hold.
    if (snapshot.unlimited || snapshot.timeMethod == u"unlimited") {
        conds["time_method"] = "unlimited";
    } else if (snapshot.timeMethod == u"nhk") {
        conds["time_method"] = "nhk";
        conds["byoyomi"] = snapshot.considerSec;
        conds["think_time"] = snapshot.extraSec;
        conds["think_number"] = snapshot.thinkNumber;
    } else {
        // Any other method text, an empty one included, is treated as mochi. Times not agreed
        // leave their key out instead of writing null.
        conds["time_method"] = "mochi";
        conds["byoyomi"] = snapshot.considerSec;
        if (snapshot.mainTimeAgreed)
            conds["main_time"] = *snapshot.mainTimeAgreed;
        if (snapshot.periodsAgreed)
            conds["byoyomi_periods"] = *snapshot.periodsAgreed;
    }
    return conds;
}

kentou_sgf::KtKifuHeader mailReplayHeader(const MailFinishedGame& game, const MailSnapshot& snapshot,
                                          const QString& roomLabel)
{
    return mailReplayHeaderOf(game.black, roomLabel, snapshot, game.sTime, game.white);
}

QString mailBoardMyName332(const QMap<int, QString>& names, std::optional<int> colour, const QString& fallback)
{
    if (!colour)
        return fallback;
    // A colour missing from the map reads as an empty name, so it ends in the fallback just as a
    // blank name does.
    const QString name = names.value(*colour).trimmed();
    return name.isEmpty() ? fallback : name;
}

QSet<qint64> egQueuedGids(const MailSendQueue& queue)
{
    QSet<qint64> games;
    for (const MailQueueItem& item : queue)
        if (const auto* move = std::get_if<MailMoveDraft>(item.get()); move && move->endgame)
            games.insert(move->gameId);
    return games;
}

MailQueueItem egQueuedOnReturn(const MailSendQueue& queue, const QSet<qint64>& before, qint64 gameId)
{
    if (before.contains(gameId))
        return nullptr;
    for (const MailQueueItem& item : queue)
        if (const auto* move = std::get_if<MailMoveDraft>(item.get());
            move && move->endgame && move->gameId == gameId)
            return item;
    return nullptr;
}

std::optional<MailFinishedGame> mailFinishedOf(const QList<MailFinishedGame>& games, qint64 gameId)
{
    for (const MailFinishedGame& g : games)
        if (g.gameId == gameId)
            return g;
    return std::nullopt;
}

QString replyTitle(const QString& title)
{
    // The test is exact about case and the space: "Re: a" stays, while "re: a" becomes "Re: re:
    // a".
    return title.startsWith(u"Re: "_s) ? title : u"Re: "_s + title;
}

QString buildReplyBody(const QString& body)
{
    if (body.isEmpty())
        return {};
    // Empty lines are kept and quoted too: "a", an empty line and "b" give "> a", "> " and "> b".
    QStringList lines = body.split(u'\n');
    for (QString& line : lines)
        line.prepend(u"> "_s);
    return lines.join(u'\n') + u"\n\n"_s;
}

QString replyNotice(const QString& from, const QString& supportMail)
{
    if (from != u"事務局")
        return {};
    return u"この便は、事務局のメール（"_s + supportMail + u"）へ届きます（〒対局の受信箱へは届きません）。"_s;
}

}  // namespace mail_room_screen
