/*
 * Keeps the mails of the correspondence service in memory and answers the requests that list,
 * read, trash, restore and send them. Mail reaches the boxes by two ways: calls from the game
 * side, which turn a game's facts into a record row or an attached message, and a member's own
 * post. Both build their JSON in _mail, which draws ids from one counter shared by all members and
 * boxes, and both store it with inboxInsert. A mail exists as two separate copies, one in the
 * recipient's inbox and one in the sender's sent box, with different ids and separate read marks.
 * Request handlers first ask MailApi::caller for the member and touch that member's boxes after it
 * has not refused.
 */
#include "localservice/mail_inbox.h"

#include "engine/kifu_info.h"
#include "localservice/mail_api.h"
#include "util/async/clock.h"
#include "util/json/json.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The office has no member profile, so _profiles starts with this name marked as seen and leaves
// it out.
const QString kOffice = u"事務局"_s;

// The text is for display. The order of the boxes rests on the ids, so mails made within the same
// second still keep their order.
QString inboxNow()
{
    return Clock::current().now().toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// The id in a path such as "/api/mail/inbox/12/read".
qint64 inboxIdOf(const QString& path)
{
    // The number must stand between two slashes, so "/api/mail/inbox/12/read" gives 12. A path
    // without one, or a number too large for qint64, gives 0, which matches no mail because ids
    // start at 1.
    static const QRegularExpression id(u"/(\\d+)/"_s);
    return id.match(path).captured(1).toLongLong();
}

// Newest first: the higher id on top.
void inboxInsert(QList<Json>& box, Json mail)
{
    // The id is read before the mail is moved into the list. A new mail has the highest id and
    // lands in front; a restored one returns to its old place, so id 7 put into 9, 5, 2 goes
    // before 5. In an empty box, or with the lowest id, it goes at the end.
    const qint64 id = mail["id"].get<qint64>();
    const auto at = std::find_if(box.begin(), box.end(), [id](const Json& m) { return m["id"].get<qint64>() < id; });
    box.insert(at, std::move(mail));
}

// Takes the mail out of the box and hands it over, so that the caller can put it in another one.
// The box is unchanged when the id is not in it.
std::optional<Json> inboxTake(QList<Json>& box, qint64 id)
{
    for (qsizetype i = 0; i < box.size(); ++i)
        if (box[i]["id"] == id)
            return box.takeAt(i);
    return std::nullopt;
}

// The finished box's wording of a result. A game ended by agreement ("双方合意") is
// worded by its count, as a counted one.
QString inboxResultLabel(const Json& result)
{
    const QString reason = kvjson::stringOr(result, "reason");
    const QString winner = kvjson::stringOr(result, "winner");
    const QString side = winner == u"black"_s ? u"黒"_s : winner == u"white"_s ? u"白"_s : QString();
    // Both reasons end with a count, so they share the margin wording, and without a winner both
    // read as a draw.
    const bool counted = reason == u"score"_s || reason == u"双方合意"_s;
    if (reason == u"resign"_s && !side.isEmpty())
        return side + u"の中押し勝ち"_s;
    if (reason == u"timeout"_s && !side.isEmpty())
        return side + u"の時間切れ勝ち"_s;
    if (counted && !side.isEmpty()) {
        // The margin may be absent or not a number; the label then names just the winner, as in
        // 黒の勝ち.
        const Json* margin = kvjson::member(result, "margin");
        return side + u"の"_s + (margin && margin->is_number() ? KifuInfo::moku(margin->get<double>()) : QString())
               + u"勝ち"_s;
    }
    if (counted)
        return u"持碁"_s;
    if (reason == u"no_result"_s)
        return u"無勝負"_s;
    // Any other reason ends here, as does a resignation or time-out whose winner is neither black
    // nor white.
    return u"審判預かり"_s;
}

// A time in the largest unit that measures it whole, short times in seconds as the
// conditions choose them: 7日, 3時間, 10分, 60秒.
QString inboxSpan(qint64 seconds)
{
    // Zero divides evenly by everything, so the check for a positive value keeps 0 from reading as
    // 0日; it falls through to 0秒. The largest unit is tried first: 86400 gives 1日, 90000 gives
    // 25時間 and 5400 gives 90分.
    if (seconds > 0 && seconds % 86'400 == 0)
        return u"%1日"_s.arg(seconds / 86'400);
    if (seconds > 0 && seconds % 3600 == 0)
        return u"%1時間"_s.arg(seconds / 3600);
    // Minutes begin at ten: 600 gives 10分, while 540 stays 540秒 although it is nine whole minutes.
    if (seconds >= 600 && seconds % 60 == 0)
        return u"%1分"_s.arg(seconds / 60);
    return u"%1秒"_s.arg(seconds);
}

// The finished box's wording of a game's time terms, as they were agreed: 持ち時間7日,
// 持ち時間10分・秒読み30秒3回, ＮＨＫ方式・秒読み30秒・考慮時間60秒10回, 時間無制限.
QString inboxTimeLabel(const MailGames::Facts& game)
{
    if (game.timeMethod == u"unlimited"_s)
        return u"時間無制限"_s;
    if (game.timeMethod == u"nhk"_s) {
        QString label = u"ＮＨＫ方式・秒読み"_s + inboxSpan(game.byoyomi);
        if (game.thinkNumber > 0)
            label += u"・考慮時間"_s + inboxSpan(game.thinkTime) + u"%1回"_s.arg(game.thinkNumber);
        return label;
    }
    // Every method other than the two above is worded by its main time, and 0 reads as なし.
    // Byo-yomi is added when both its length and its number of periods are set.
    QString label = u"持ち時間"_s + (game.mainTime > 0 ? inboxSpan(game.mainTime) : u"なし"_s);
    if (game.byoyomi > 0 && game.periods > 0)
        label += u"・秒読み"_s + inboxSpan(game.byoyomi) + u"%1回"_s.arg(game.periods);
    return label;
}

}  // namespace

// The routes capture this object, and it holds references to the member book and the games, so all
// three must stay in place for as long as the side answers requests. The two trash patterns differ
// in direction: a mail can be trashed from the inbox or the sent box, and restored from the trash.
MailInbox::MailInbox(HttpSide& side, MemberBook& members, const MailGames& games) : _members(members), _games(games)
{
    using Method = QHttpServerRequest::Method;
    side.route(u"/api/mail/inbox"_s, Method::Get, [this](const LocalRequest& r) { return _box(r, "inbox"); });
    side.route(u"/api/mail/sent"_s, Method::Get, [this](const LocalRequest& r) { return _box(r, "sent"); });
    side.route(u"/api/mail/trash"_s, Method::Get, [this](const LocalRequest& r) { return _box(r, "trash"); });
    side.route(u"/api/mail/finished"_s, Method::Get, [this](const LocalRequest& r) { return _finished(r); });
    side.route(u"/api/mail/messages"_s, Method::Post, [this](const LocalRequest& r) { return _send(r); });
    side.routeMatching(u"/api/mail/inbox/\\d+/read"_s, Method::Post, [this](const LocalRequest& r) { return _read(r); });
    side.routeMatching(u"/api/mail/(inbox|sent)/\\d+/trash"_s, Method::Post,
                       [this](const LocalRequest& r) { return _trash(r); });
    side.routeMatching(u"/api/mail/trash/\\d+/restore"_s, Method::Post,
                       [this](const LocalRequest& r) { return _restore(r); });
}

// Each call uses up an id, so a mail stored for both sides must go through here twice. The game
// status is copied as text at this moment; a later change of the game does not reach mails already
// made.
Json MailInbox::_mail(const Mail& mail)
{
    Json m = Json::object();
    m["id"] = _nextId++;
    m["game_id"] = mail.gameId;
    m["from"] = kvjson::fromQString(mail.from);
    m["to"] = kvjson::fromQString(mail.to);
    m["title"] = kvjson::fromQString(mail.title);
    m["body"] = kvjson::fromQString(mail.body);
    m["created_at"] = kvjson::fromQString(inboxNow());
    m["kind"] = kvjson::fromQString(mail.kind);
    m["has_kifu"] = mail.hasKifu;
    m["unread"] = mail.unread;
    m["personal"] = mail.personal;
    m["game_status"] = kvjson::fromQString(mail.gameStatus);
    m["refs_no"] = mail.refsNo;
    return m;
}

// The recipient is not looked up in the member book: a name without boxes gets them here.
qint64 MailInbox::deliver(const Mail& mail)
{
    Json m = _mail(mail);
    const qint64 id = m["id"].get<qint64>();
    inboxInsert(_boxes[mail.to].inbox, std::move(m));
    return id;
}

// The mail is copied because the caller's one may still be meant for the inbox, where it has to
// stay unread.
qint64 MailInbox::file(const Mail& mail)
{
    Mail copy = mail;
    copy.unread = false;
    Json m = _mail(copy);
    const qint64 id = m["id"].get<qint64>();
    inboxInsert(_boxes[mail.from].sent, std::move(m));
    return id;
}

// The sender is worked out from the turn: with white (2) to move, the row goes from black to
// white. If an anticipation line has already answered, the turn is back with the member who sent
// the move, and the row comes from the opponent. Game 12 after 35 moves is titled 対局#12 着手（35手目）.
void MailInbox::recordMoved(const MailGames::Facts& game)
{
    // Titled as the room lists a game's mails: "対局#<id>" before what happened.
    _record(game, game.names[game.turn == 2 ? 1 : 2], game.names[game.turn == 2 ? 2 : 1],
            (game.lastPass ? u"対局#%1 パス（%2手目）"_s : u"対局#%1 着手（%2手目）"_s).arg(game.id).arg(game.moves),
            u"黒 %1、白 %2 の対局です。%3手目まで進みました。"_s.arg(game.names[1], game.names[2]).arg(game.moves));
}

// The turn says nothing about who proposed, so the sender's colour comes in as `by`; a value other
// than 2 is taken as black.
void MailInbox::recordProposed(const MailGames::Facts& game, int by)
{
    const QString side = by == 2 ? u"白"_s : u"黒"_s;
    _record(game, game.names[by == 2 ? 2 : 1], game.names[by == 2 ? 1 : 2], u"対局#%1 終局案"_s.arg(game.id),
            u"黒 %1、白 %2 の対局です。%3の終局案が提示されました。"_s.arg(game.names[1], game.names[2], side));
}

// The body counts stones(), which leaves out passes, whereas recordMoved gives the full move
// number. A game of 40 moves that closes with two passes and has no others is told as 38手.
void MailInbox::recordEnded(const MailGames::Facts& game, int by)
{
    const QString result = inboxResultLabel(game.result);
    _record(game, game.names[by == 2 ? 2 : 1], game.names[by == 2 ? 1 : 2],
            u"対局#%1 終局（%2）"_s.arg(game.id).arg(result),
            u"黒 %1、白 %2 の対局は%3手で終わりました。結果：%4"_s.arg(game.names[1], game.names[2])
                .arg(game.stones())
                .arg(result));
}

// The mail keeps the defaults of no record and personal, so _record does not match it and it
// survives when the game's record row is next replaced.
void MailInbox::attached(const MailGames::Facts& game, int colour, const QString& title, const QString& body)
{
    Mail mail;
    mail.from = game.names[colour == 2 ? 2 : 1];
    mail.to = game.names[colour == 2 ? 1 : 2];
    mail.title = title;
    mail.body = body;
    mail.gameId = game.id;
    mail.kind = game.kind;
    mail.gameStatus = game.status;
    deliver(mail);
    file(mail);
}

void MailInbox::_record(const MailGames::Facts& game, const QString& from, const QString& to, const QString& title,
                        const QString& body)
{
    // A record row is known by three marks together: the game's id, has_kifu set and personal
    // unset. The defaults for missing fields make an incomplete mail count as no record.
    const auto isRecord = [&game](const Json& m) {
        return m.value("game_id", qint64(0)) == game.id && m.value("has_kifu", false) && !m.value("personal", true);
    };
    // The row changes direction as the turn passes, so the old one may lie in either box of either
    // member. This must run before the new row is stored, or the new row would be removed too. The
    // trash is left alone, so a row thrown away stays there.
    for (const QString& member : {from, to}) {
        Boxes& boxes = _boxes[member];
        boxes.inbox.removeIf(isRecord);
        boxes.sent.removeIf(isRecord);
    }
    Mail mail;
    mail.to = to;
    mail.from = from;
    mail.title = title;
    mail.body = body;
    mail.gameId = game.id;
    mail.kind = game.kind;
    mail.gameStatus = game.status;
    mail.hasKifu = true;
    mail.personal = false;
    deliver(mail);
    file(mail);
}

void MailInbox::deliver(const QString& user, const QString& from, const QString& title, bool unread, bool personal)
{
    Mail mail;
    mail.to = user;
    mail.from = from;
    mail.title = title;
    mail.unread = unread;
    mail.personal = personal;
    deliver(mail);
}

// Mails in the trash keep their unread mark.
void MailInbox::readAll(const QString& user)
{
    for (Json& mail : _boxes[user].inbox)
        mail["unread"] = false;
}

// The member and every member a list names but the office, with the rank its record holds
// (初段 for a name the service has not met yet): the mail room shows the member's own 階級
// from it.
Json MailInbox::_profiles(const QString& user, const QList<Json>& mails) const
{
    QSet<QString> seen{kOffice};
    Json profiles = Json::object();
    // A name is added once, however many mails carry it. Empty names are skipped, since mails name
    // a "from" and a "to" while the finished rows passed in by _finished name an "opponent".
    const auto add = [&](const QString& name) {
        if (name.isEmpty() || seen.contains(name))
            return;
        seen.insert(name);
        const MemberBook::Member* record = _members.named(name);
        const qint64 rank = record ? record->rank : MemberBook::kFirstRank;
        profiles[kvjson::fromQString(name)] = Json{{"rank_label", kvjson::fromQString(MemberBook::rankLabel(rank))},
                                                   {"member", "正会員"},
                                                   {"region", "東京都"},
                                                   {"kaikyu", std::to_string(rank)},
                                                   {"kaikyu_p", false}};
    };
    // The caller comes first, so the profile is there even when the box is empty.
    add(user);
    for (const Json& m : mails) {
        add(kvjson::stringOr(m, "from"));
        add(kvjson::stringOr(m, "to"));
        add(kvjson::stringOr(m, "opponent"));
    }
    return profiles;
}

LocalAnswer MailInbox::_box(const LocalRequest& request, const char* box) const
{
    const MailApi::Caller caller = MailApi::caller(_members, request, MailApi::queryItem(request, u"user"_s));
    if (caller.refusal)
        return *caller.refusal;
    const QString& user = caller.user;
    // value() gives empty boxes for a member without any and adds no entry, which this const
    // method could not do. The local copy also keeps `mails` valid until the answer is built.
    const Boxes boxes = _boxes.value(user);
    const QList<Json>& mails = qstrcmp(box, "inbox") == 0 ? boxes.inbox
                               : qstrcmp(box, "sent") == 0 ? boxes.sent
                                                           : boxes.trash;
    Json messages = Json::array();
    qint64 unread = 0;
    for (const Json& mail : mails) {
        messages.push_back(mail);
        // Unread mails are counted for the inbox alone; the sent box and the trash report 0, even
        // when a trashed mail still has its mark.
        unread += qstrcmp(box, "inbox") == 0 && mail["unread"] == true;
    }
    return MailApi::ok(Json{{"messages", messages}, {"unread", unread}, {"profiles", _profiles(user, mails)}});
}

LocalAnswer MailInbox::_finished(const LocalRequest& request) const
{
    const MailApi::Caller caller = MailApi::caller(_members, request, MailApi::queryItem(request, u"user"_s));
    if (caller.refusal)
        return *caller.refusal;
    const QString& user = caller.user;
    Json games = Json::array();
    QList<Json> rows;
    for (const MailGames::Facts& f : _games.gamesOf(user)) {
        if (f.status != u"finished"_s)
            continue;
        // gamesOf gives games in which the member has a seat, so the colour is 1 or 2 and 3 -
        // colour is the opponent's. A colour of 0 would index past the end of names.
        const int colour = f.colourOf(user);
        Json row = Json::object();
        row["game_id"] = f.id;
        row["size"] = f.size;
        row["my_color"] = colour;
        row["moves"] = f.stones();
        row["kind"] = kvjson::fromQString(f.kind);
        row["black"] = kvjson::fromQString(f.names[1]);
        row["white"] = kvjson::fromQString(f.names[2]);
        row["opponent"] = kvjson::fromQString(f.names[3 - colour]);
        row["result_label"] = kvjson::fromQString(inboxResultLabel(f.result));
        row["s_time"] = kvjson::fromQString(f.startTime);
        row["e_time"] = kvjson::fromQString(f.endTime);
        row["time_label"] = kvjson::fromQString(inboxTimeLabel(f));
        row["result"] = f.result;
        rows.append(row);
    }
    // The latest game first, as the boxes list their mails.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        games.push_back(*it);
    return MailApi::ok(Json{{"games", games}, {"profiles", _profiles(user, rows)}});
}

LocalAnswer MailInbox::_read(const LocalRequest& request)
{
    const MailApi::Caller caller = MailApi::caller(_members, request, kvjson::stringOr(request.json(), "user"));
    if (caller.refusal)
        return *caller.refusal;
    const QString& user = caller.user;
    // The search covers the inbox, so the id of a mail in the sent box or the trash gives 404.
    // Reading a mail twice succeeds both times.
    for (Json& mail : _boxes[user].inbox) {
        if (mail["id"] == inboxIdOf(request.path)) {
            mail["unread"] = false;
            return MailApi::ok(Json::object());
        }
    }
    return MailApi::refused(404, u"メールが見つかりません。"_s);
}

LocalAnswer MailInbox::_trash(const LocalRequest& request)
{
    const MailApi::Caller caller = MailApi::caller(_members, request, kvjson::stringOr(request.json(), "user"));
    if (caller.refusal)
        return *caller.refusal;
    const QString& user = caller.user;
    // The path tells which box to search, and the same answer is noted in "trash_from" so that
    // _restore can put the mail back.
    const bool fromInbox = request.path.startsWith(u"/api/mail/inbox/"_s);
    Boxes& boxes = _boxes[user];
    std::optional<Json> mail = inboxTake(fromInbox ? boxes.inbox : boxes.sent, inboxIdOf(request.path));
    if (!mail)
        return MailApi::refused(404, u"メールが見つかりません。"_s);
    (*mail)["trash_from"] = fromInbox ? "inbox" : "sent";
    // The trash is ordered by mail id like the other boxes, not by when a mail was thrown away.
    inboxInsert(boxes.trash, std::move(*mail));
    return MailApi::ok(Json::object());
}

LocalAnswer MailInbox::_restore(const LocalRequest& request)
{
    const MailApi::Caller caller = MailApi::caller(_members, request, kvjson::stringOr(request.json(), "user"));
    if (caller.refusal)
        return *caller.refusal;
    const QString& user = caller.user;
    Boxes& boxes = _boxes[user];
    std::optional<Json> mail = inboxTake(boxes.trash, inboxIdOf(request.path));
    if (!mail)
        return MailApi::refused(404, u"メールが見つかりません。"_s);
    // The origin must be read before it is erased. Erasing it leaves the mail as it was before,
    // with its id and read mark, and inboxInsert finds its former place.
    const bool toInbox = (*mail)["trash_from"] == "inbox";
    mail->erase("trash_from");
    inboxInsert(toInbox ? boxes.inbox : boxes.sent, std::move(*mail));
    return MailApi::ok(Json::object());
}

QList<Json> MailInbox::inbox(const QString& user) const
{
    // A lookup with constFind leaves the table unchanged for a name that has no boxes.
    const auto it = _boxes.constFind(user);
    return it == _boxes.constEnd() ? QList<Json>() : it->inbox;
}

LocalAnswer MailInbox::_send(const LocalRequest& request)
{
    const Json body = request.json();
    Mail mail;
    const MailApi::Caller caller = MailApi::caller(_members, request, kvjson::stringOr(body, "from"));
    if (caller.refusal)
        return *caller.refusal;
    // The sender is the name that the caller check returned. All checks come before anything is
    // stored, so a refused request leaves no copy in either box and uses no id.
    mail.from = caller.user;
    mail.to = kvjson::stringOr(body, "to").trimmed();
    mail.title = kvjson::stringOr(body, "title");
    mail.body = kvjson::stringOr(body, "body");
    if (mail.to.isEmpty())
        return MailApi::refused(400, u"宛先がありません。"_s);
    if (const Json* game = kvjson::member(body, "game_id")) {
        // A game_id that is not an integer, a game that does not exist and a game in which the
        // sender has no seat all get the same 404.
        const std::optional<MailGames::Facts> facts =
            game->is_number_integer() ? _games.facts(game->get<qint64>()) : std::nullopt;
        if (!facts || facts->colourOf(mail.from) == 0)
            return MailApi::refused(404, u"対局が見つかりません。"_s);
        mail.gameId = facts->id;
        mail.kind = facts->kind;
        mail.gameStatus = facts->status;
    }
    Mail copy = mail;
    copy.unread = false;
    // The sender's copy is built here instead of through file(), which returns just an id, because
    // the answer carries the whole mail. It is made first, so its id is one below that of the
    // recipient's copy.
    Json sent = _mail(copy);
    inboxInsert(_boxes[mail.from].sent, sent);
    deliver(mail);
    return MailApi::ok(Json{{"message", sent}});
}
