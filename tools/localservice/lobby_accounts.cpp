/*
 * Answers the lobby's account requests with JSON objects whose "type" tells the outcome, a refusal
 * being "error" with a code and a text. Names, passwords and ranks are changed through the
 * MemberBook, while the card and the withdrawal dates are held per member in `_accounts`. Requests
 * are checked before anything is written, so a refusal leaves the records as they were.
 * Registering a card takes two calls: feeCardPage hands out a ticket, and visitCardPage turns it
 * into the registered flag that feeCreditState reports.
 */
#include "localservice/lobby_accounts.h"

#include "util/async/clock.h"
#include "util/json/json.h"
#include "util/rooms/korvane_rooms.h"
#include "util/text/num_read.h"

#include <QLocale>
#include <QRandomGenerator>

namespace {

Json accountReply(const char* type)
{
    Json m = Json::object();
    m["type"] = type;
    return m;
}

QString accountTextOf(const Json& request, const char* key)
{
    return kvjson::stringOr(request, key);
}

// A day as the yyyymmdd number the lobby sends; null for none.
Json accountDay(const QDate& day)
{
    return day.isValid() ? Json(qint64(day.year()) * 10000 + day.month() * 100 + day.day()) : Json();
}

QDate accountToday()
{
    return Clock::current().now().date();
}

// A withdrawal asked for today takes effect at the end of the next month (the fee is
// paid by the month).
QDate accountWithdrawalDay()
{
    // addMonths shortens the day where needed, so 31 January 2025 leads to 28 February, not into
    // March; the next line then takes that month's last day.
    const QDate next = accountToday().addMonths(1);
    return QDate(next.year(), next.month(), next.daysInMonth());
}

}  // namespace

LobbyAccounts::LobbyAccounts(MemberBook& members) : _members(members) {}

Json LobbyAccounts::error(const char* code, const QString& text)
{
    Json m = accountReply("error");
    m["code"] = code;
    m["error"] = kvjson::fromQString(text);
    return m;
}

LobbyAccounts::Account& LobbyAccounts::_account(const Member& member)
{
    // Indexing makes the entry at a member's first use, so callers need not check that one exists.
    return _accounts[member.id];
}

Json LobbyAccounts::memberInfo(const Member& member, const MemberBook::Session& session)
{
    Json m = accountReply("member_info_ok");
    m["userid"] = member.id;
    // The login id, slot and nickname at the top are those of this session; the "slots" list below
    // shows the member's whole set.
    m["login_id"] = kvjson::fromQString(session.names.id);
    m["slot"] = session.slot;
    m["nickname"] = kvjson::fromQString(session.names.nickname);
    m["category"] = 1;
    m["member_type"] = "regular";
    m["rank"] = member.rank;
    m["rank_label"] = kvjson::fromQString(MemberBook::rankLabel(member.rank));
    m["fee_expired"] = accountDay(member.feeUntil);
    m["fee_days"] = MemberBook::feeDaysLeft(member);
    m["region"] = "東京都";
    Json nameList = Json::array();
    for (int i = 0; i < MemberBook::kNameSlots; ++i) {
        const MemberBook::NameSlot& names = member.nameSlots[size_t(i)];
        Json s = Json::object();
        // Slots count from 1 in the messages and from 0 in the array. Unused names go out as null,
        // not as empty strings.
        s["slot"] = i + 1;
        s["id"] = names.id.isEmpty() ? Json() : Json(kvjson::fromQString(names.id));
        s["nickname"] = names.nickname.isEmpty() ? Json() : Json(kvjson::fromQString(names.nickname));
        nameList.push_back(s);
    }
    m["slots"] = nameList;
    m["free_treated"] = false;
    m["fee_lapsed"] = MemberBook::feeLapsed(member);
    m["kaikyu_p"] = false;
    return m;
}

Json LobbyAccounts::changeNames(const Member& member, const Json& request)
{
    const Json* slotValue = kvjson::member(request, "slot");
    // A missing slot counts as 0 and is refused with the other numbers out of range; past the
    // checks only 2 and 3 remain.
    const qint64 slot = slotValue ? num_read::asIntOr(*slotValue, 0) : 0;
    const QString id = accountTextOf(request, "new_id").trimmed();
    const QString nickname = accountTextOf(request, "new_nickname").trimmed();
    if (slot < 1 || slot > 3)
        return error("bad_slot", QStringLiteral("名前の枠は1から3までです。"));
    if (slot == 1)
        return error("bad_slot", QStringLiteral("第1組は変更できません。"));
    // Both names empty clear the slot; one alone is not a pair.
    if (id.isEmpty() != nickname.isEmpty())
        return error("bad_name", QStringLiteral("ログイン名と表示名を入れてください。"));
    // Clearing a slot skips this check, since there is no name to compare.
    if (!id.isEmpty() && _members.idTaken(member.id, int(slot), id))
        return error("name_taken", QStringLiteral("その入室名は、すでに使われています。"));
    _members.setSlot(member.id, int(slot), {id, nickname});
    Json m = accountReply("change_names_ok");
    m["slot"] = slot;
    // After clearing, the reply carries the slot alone, without "id" and "nickname".
    if (!id.isEmpty()) {
        m["id"] = kvjson::fromQString(id);
        m["nickname"] = kvjson::fromQString(nickname);
    }
    return m;
}

Json LobbyAccounts::changePassword(const Member& member, const Json& request)
{
    // Passwords are taken as typed, without the trimming that names get, so spaces at the ends
    // count.
    const QString current = accountTextOf(request, "current");
    const QString next = accountTextOf(request, "new");
    if (!MemberBook::passwordFits(member, current))
        return error("bad_password", QStringLiteral("いまのパスワードが違います。"));
    if (next.size() < 4)
        return error("weak_password", QStringLiteral("新しいパスワードは4文字以上にしてください。"));
    _members.setPassword(member.id, next);
    Json m = accountReply("change_password_ok");
    m["mailed"] = true;
    return m;
}

Json LobbyAccounts::declareRank(const Member& member, const Json& request)
{
    const Json* normalValue = kvjson::member(request, "normal");
    const std::optional<qint64> normal = normalValue ? num_read::asIntOrNull(*normalValue) : std::nullopt;
    // A missing or unreadable value is refused just like one outside 1 to 40.
    if (!normal || *normal < 1 || *normal > 40)
        return error("bad_rank", QStringLiteral("その段級位は申告できません。"));
    _members.setRank(member.id, *normal);
    // The label is made from the declared number, so it does not depend on `member` showing the
    // new rank yet.
    const std::string label = kvjson::fromQString(MemberBook::rankLabel(*normal));
    Json m = accountReply("declare_rank_ok");
    m["normal_label"] = label;
    m["net_label"] = label;
    return m;
}

Json LobbyAccounts::feeCreditState(const Member& member)
{
    const Account& a = _account(member);
    Json m = accountReply("fee_credit_state_ok");
    m["registered"] = a.cardRegistered;
    m["label"] = a.cardRegistered ? "VISA ****1234" : "";
    m["ready"] = true;
    m["note"] = "カードの登録はテスト用のページで行います。";
    return m;
}

Json LobbyAccounts::feeCardPage(const Member& member)
{
    // The page registers the card once the member visits it; its ticket names the member,
    // so no one registers a card for another by guessing an address.
    const QString ticket = QString::number(QRandomGenerator::system()->generate64(), 16)
        + QString::number(QRandomGenerator::system()->generate64(), 16);
    _cardTickets.insert(ticket, member.id);
    Json m = accountReply("fee_card_page_ok");
    m["url"] = kvjson::fromQString(QLatin1String(kCardPageSite) + QLatin1String(kCardPagePath)
                                   + QStringLiteral("?ticket=") + ticket);
    return m;
}

std::optional<qint64> LobbyAccounts::visitCardPage(const QString& ticket)
{
    const auto it = _cardTickets.constFind(ticket);
    if (ticket.isEmpty() || it == _cardTickets.cend())
        return std::nullopt;
    // The ticket leads to the member without a session. It stays in the table, so loading the page
    // again finds the same member.
    _accounts[*it].cardRegistered = true;
    return *it;
}

Json LobbyAccounts::feeCardRemove(const Member& member)
{
    // Only the flag is cleared; feeCreditState then answers an empty label.
    _account(member).cardRegistered = false;
    return accountReply("fee_card_remove_ok");
}

Json LobbyAccounts::withdrawState(const Member& member)
{
    const Account& a = _account(member);
    Json m = accountReply("withdraw_state_ok");
    // A valid application date is what marks a request; no separate flag is kept.
    m["requested"] = a.withdrawApplied.isValid();
    m["applied"] = accountDay(a.withdrawApplied);
    m["planned"] = accountDay(a.withdrawPlanned);
    m["withdrawn"] = false;
    m["withdrawal_date"] = Json();
    // Worked out afresh from today, so it can differ from "planned": a request of 31 January 2025
    // stays planned for 28 February, while on 1 February this already says 31 March.
    m["would_plan"] = accountDay(accountWithdrawalDay());
    m["immediate"] = false;
    return m;
}

Json LobbyAccounts::withdrawApply(const Member& member, const Json& request)
{
    if (!MemberBook::passwordFits(member, accountTextOf(request, "password")))
        return error("bad_password", QStringLiteral("パスワードが違います。"));
    Account& a = _account(member);
    // Applying again replaces both dates. A request on 10 May 2025 is stored with 30 June as its
    // planned day.
    a.withdrawApplied = accountToday();
    a.withdrawPlanned = accountWithdrawalDay();
    Json m = accountReply("withdraw_apply_ok");
    m["planned"] = accountDay(a.withdrawPlanned);
    m["applied"] = accountDay(a.withdrawApplied);
    m["immediate"] = false;
    m["mailed"] = true;
    m["state"] = "requested";
    return m;
}

Json LobbyAccounts::withdrawCancel(const Member& member)
{
    Account& a = _account(member);
    // Both dates are cleared together, as withdrawState reports them side by side. Without a
    // request this changes nothing and still answers success.
    a.withdrawApplied = QDate();
    a.withdrawPlanned = QDate();
    Json m = accountReply("withdraw_cancel_ok");
    m["planned"] = Json();
    m["state"] = "none";
    return m;
}

Json LobbyAccounts::forgotState()
{
    Json m = accountReply("forgot_state_ok");
    m["open"] = true;
    return m;
}

Json LobbyAccounts::forgotPassword(const Json& request)
{
    // Only the form of the input is checked. No member is looked up, so the answer does not reveal
    // whether the login name exists.
    if (accountTextOf(request, "login_id").trimmed().isEmpty() || !accountTextOf(request, "email").contains(u'@'))
        return error("bad_request", QStringLiteral("ログイン名とメールアドレスを入れてください。"));
    Json m = accountReply("forgot_password_ok");
    m["text"] = "パスワードのご案内をメールでお送りしました。";
    return m;
}

// Builds the reply only; the caller passes the price of the ten minutes, already worked out.
Json LobbyAccounts::lessonExtend(qint64 amount)
{
    Json m = accountReply("lesson_extend_ok");
    m["minutes"] = 10;
    m["amount"] = amount;
    m["message"] = kvjson::fromQString(
        QStringLiteral("持時間を10分追加しました。お代 %1円 をご登録のカードから頂戴いたします。")
            .arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(amount)));
    return m;
}

Json LobbyAccounts::rankLadder()
{
    Json ladder = Json::array();
    int ordinal = 0;
    // The ordinal follows the order of this list, from 0 for rank 20 to 5 for rank 38, so the
    // ranks must stay in ascending order.
    for (const qint64 rank : {20, 25, 29, 30, 34, 38})
        ladder.push_back(
            Json{{"rank", rank}, {"label", kvjson::fromQString(MemberBook::rankLabel(rank))}, {"ordinal", ordinal++}});
    Json m = accountReply("rank_ladder");
    m["ladder"] = ladder;
    return m;
}

Json LobbyAccounts::rooms()
{
    Json rooms = Json::array();
    for (const KvRoomSpec& room : korvane_rooms::kvRealtimeRooms())
        rooms.push_back(Json{{"id", room.id},
                             {"key", kvjson::fromQString(room.key)},
                             {"name", kvjson::fromQString(room.name)},
                             {"can_play", !room.noPlay},
                             {"can_observe", true}});
    Json m = accountReply("rooms");
    m["rooms"] = rooms;
    return m;
}

