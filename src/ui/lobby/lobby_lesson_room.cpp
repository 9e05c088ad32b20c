/*
 * Holds the member's lesson home in the lobby's state and works out the application that goes with
 * a challenge to a teacher. The application is a chain of requests, each started from the answer
 * before: the reservations, the teacher's slot, the saved conditions, and last the walk-in dialog.
 * One shared Apply carries the gathered values and the promise along, and a step that cannot go on
 * resolves the promise with none. Each step first checks that the lobby is still shown, since
 * answers may come late.
 */
#include "ui/lobby/lobby_lesson_room.h"

#include "net/lesson/kv_lesson_client.h"
#include "ui/frame/kv_navigator.h"
#include "ui/lesson/lesson_screen_227.h"
#include "ui/lobby/lobby_account.h"
#include "ui/lobby/lobby_slots.h"
#include "ui/lobby/lobby_walkin_dialog.h"
#include "ui/lobby/room_lobby_screen.h"
#include "ui/lobby/room_lobby_state.h"
#include "util/app/url_opener.h"
#include "util/json/json.h"
#include "util/lesson/lesson_handi_235.h"
#include "util/lesson/lesson_logic_227.h"

#include <QPointer>
#include <QUrl>

using room_lobby_screen::_lessonNum;
using room_lobby_screen::_lessonStr;

namespace {

const QString kLessonAskTeacher = QStringLiteral("この対局室では、指導棋士にお申し込みください。");
const QString kLessonNoSlot =
    QStringLiteral("この先生は、まだ指導枠をお作りになっておりません。その場のお申し込みはお受けできません。");
const QString kLessonByLogin = QStringLiteral("会員認証でログインしたときに使えます。");

}  // namespace

// One application under way: the teacher, the client it reads with, and what the walk-in
// dialog is to offer.
struct LobbyLessonRoom::Apply {
    // Needed only up to the conditions; _applyDialog lets it go.
    LessonClient client;
    // Stays negative for a uid that is not a number, which _lessonApply refuses.
    qint64 teacherId = -1;
    QString teacherName;
    Promise<std::optional<Json>> answer;
    // Filled in two steps: the slot's lengths and fees by _applyWalkin, the chosen defaults by
    // _applyConditions.
    WalkinOffer offer;
};

LobbyLessonRoom::LobbyLessonRoom(RoomLobbyScreen& screen) : QObject(&screen), _s(screen) {}

// Callers must test for null. The deleter uses deleteLater because the last reference is often
// dropped inside one of the client's own callbacks, where a direct delete would destroy an object
// still at work.
LobbyLessonRoom::LessonClient LobbyLessonRoom::_lessonClient() const
{
    if (_s._args.wsToken.isEmpty())
        return nullptr;
    // The client goes once its last request has answered (or its waiter has gone).
    return LessonClient(new KvLessonClient(_s.apiBase(), _s._args.wsToken),
                        [](KvLessonClient* client) { client->deleteLater(); });
}

QList<room_lobby_screen::LessonPlaces> LobbyLessonRoom::places() const
{
    QList<room_lobby_screen::LessonPlaces> roster;
    roster.reserve(_s._st->_players.size());
    for (const LobbyPlayer& p : std::as_const(_s._st->_players))
        roster.append({p.pro, p.capacity, p.free});
    return roster;
}

void LobbyLessonRoom::_refreshLessonHome()
{
    RoomLobbyState& st = *_s._st;
    // Counted up before the room is checked, so leaving the room also outdates a running read:
    // read 4 starts in the lesson room, the change of room makes it 5, and answer 4 is dropped.
    const quint64 read = ++_homeRead;
    const LessonClient client = _s.roomId() == room_lobby_screen::kLessonRoomId ? _lessonClient() : nullptr;
    if (!client) {
        // The sub row is redrawn only when there was a home to drop.
        if (st._lessonHome) {
            st._lessonHome.reset();
            _s._showSubRow();
        }
        return;
    }
    // The callback holds the client, which keeps it alive until the answer is in.
    client->home().onDone(this, [this, client, read](const Outcome<KvLessonAnswer>& answer) {
        if (!_s.isShown() || read != _homeRead)
            return;
        const bool ok = answer.ok() && answer.value().ok();
        // A failed read replaces a held home with none instead of keeping the old one. Both the
        // request and the answer it brought have to be ok.
        _s._st->_lessonHome = ok ? std::optional<Json>(answer.value().body()) : std::nullopt;
        _s._showSubRow();
    });
}

void LobbyLessonRoom::_openLesson()
{
    const RoomLobbyState& st = *_s._st;
    KvNavigator* navigator = _s.isShown() ? _s.navigator() : nullptr;
    // No lesson client without a token.
    if (!navigator || !st._lessonHome || _s._args.wsToken.isEmpty())
        return;
    // The page owns its client; the lobby's home stays the lobby's.
    auto* client = new KvLessonClient(_s.apiBase(), _s._args.wsToken);
    // The page may call this after the lobby has gone, so it holds a guarded pointer and then
    // answers none.
    LessonScreen227::CardPage cardPage = [room = QPointer<LobbyLessonRoom>(this)] {
        return room ? room->_feePayPageFor() : Pending<std::optional<Json>>::resolved(std::nullopt);
    };
    auto* page = new LessonScreen227(client, *st._lessonHome, std::move(cardPage));
    client->setParent(page);
    // The lesson screen may have changed what the home shows, so it is read again. The page can
    // also be destroyed together with the lobby, and the shown check stops a read then.
    connect(page, &QObject::destroyed, this, [this] {
        if (_s.isShown())
            _refreshLessonHome();
    });
    navigator->push(page);
}

Pending<std::optional<Json>> LobbyLessonRoom::_feePayPageFor()
{
    if (_s._args.wsToken.isEmpty()) {
        // Built in the shape of the link's own refusal, so a caller handles both in one way.
        Json refused = Json::object();
        refused["ok"] = false;
        refused["error"] = kvjson::fromQString(kLessonByLogin);
        return Pending<std::optional<Json>>::resolved(std::optional<Json>(std::move(refused)));
    }
    // The member page's operation: the lobby link with the shared token renewal.
    return _s._account->_myPageOps().onFeePayPage();
}

// Resolves exactly one promise, by whichever step ends the chain. The early exits resolve it
// before this returns, so the caller may receive an answer that is already there.
Pending<std::optional<Json>> LobbyLessonRoom::_lessonApply(const LobbyPlayer& player)
{
    auto apply = std::make_shared<Apply>();
    Pending<std::optional<Json>> answer = apply->answer.pending();
    apply->client = _lessonClient();
    // Without a token the challenge gets no application, and no window says so.
    if (!apply->client) {
        apply->answer.resolve(std::nullopt);
        return answer;
    }
    apply->teacherId = lesson_logic_227::lessonDecimal(player.uid).value_or(-1);
    apply->teacherName = player.name;
    // Both conditions are needed: the member must be marked as a teacher, and the uid must be a
    // number to match against the reservations and slots.
    if (!player.pro || apply->teacherId < 0) {
        _s._boardSlots->lessonWindow(kLessonAskTeacher);
        apply->answer.resolve(std::nullopt);
        return answer;
    }
    // A failed read is not the end: it is treated like having no reservation and goes on to the
    // walk-in.
    apply->client->reserves().onDone(this, [this, apply](const Outcome<KvLessonAnswer>& read) {
        if (!_s.isShown())
            return apply->answer.resolve(std::nullopt);
        if (read.ok() && read.value().ok()) {
            // Today's reservation with this teacher settles the application at once, with no look
            // at free places and no dialog.
            const std::optional<Json> mine = lesson_handi_235::lessonMyReserveWith(
                read.value().rows("reserves"), apply->teacherId, _lessonNum(_s._st->_lessonHome, "today"));
            if (mine)
                return apply->answer.resolve(lesson_handi_235::lessonApplyOfReserve(
                    lesson_logic_227::_num(*mine, "reserve_id"), lesson_logic_227::_num(*mine, "date"),
                    lesson_logic_227::lessonTextOf(*mine, "time")));
        }
        _applyWalkin(apply);
    });
    return answer;
}

// Runs when no reservation was found. It first needs a free place in the roster as a whole, and
// only then asks for this teacher's slot.
void LobbyLessonRoom::_applyWalkin(const std::shared_ptr<Apply>& apply)
{
    const std::optional<Json>& home = _s._st->_lessonHome;
    const QList<room_lobby_screen::LessonPlaces> roster = places();
    if (room_lobby_screen::_lessonFreeTotal(roster, home) <= 0) {
        // Both texts come from the home; the roster decides between walk-ins being closed and all
        // places being taken.
        _s._boardSlots->lessonWindow(room_lobby_screen::lessonWalkinClosed(roster) ? _lessonStr(home, "walkin_closed")
                                                                                   : _lessonStr(home, "walkin_no_free"));
        return apply->answer.resolve(std::nullopt);
    }
    apply->client->slotsOf(_lessonNum(home, "ym")).onDone(this, [this, apply](const Outcome<KvLessonAnswer>& read) {
        if (!_s.isShown())
            return apply->answer.resolve(std::nullopt);
        // The home is read from the state again below, not kept from before the request, because a
        // refresh may have replaced or dropped it meanwhile.
        std::optional<Json> slot;
        if (read.ok() && read.value().ok())
            slot = lesson_handi_235::lessonSlotForWalkin(read.value().rows("slots"), apply->teacherId,
                                                         _lessonNum(_s._st->_lessonHome, "today"));
        const QList<qint64> choices = lesson_handi_235::lessonWalkinMinutes(slot);
        // A failed read, a missing slot and a slot without lengths all end here with the same
        // window. Past this point the slot can be dereferenced and the offer has at least one
        // length.
        if (!slot || choices.isEmpty()) {
            _s._boardSlots->lessonWindow(kLessonNoSlot);
            return apply->answer.resolve(std::nullopt);
        }
        WalkinOffer& offer = apply->offer;
        offer.teacher = apply->teacherName;
        offer.minuteChoices = choices;
        offer.credit = _lessonNum(_s._st->_lessonHome, "credit_registered") == 1;
        offer.feeBase = lesson_logic_227::_num(*slot, "fee_base");
        offer.feePer10 = lesson_logic_227::_num(*slot, "fee_per_10min");
        // Kept as an optional: none means that the slot has no commentary fee, which is different
        // from a fee of 0.
        offer.feeComment = lesson_logic_227::_numOrNull(*slot, "fee_comment");
        _applyConditions(apply);
    });
}

// The conditions only preset the dialog, so a failed read does not stop the application.
void LobbyLessonRoom::_applyConditions(const std::shared_ptr<Apply>& apply)
{
    apply->client->conditions().onDone(this, [this, apply](const Outcome<KvLessonAnswer>& read) {
        if (!_s.isShown())
            return apply->answer.resolve(std::nullopt);
        // Failed conditions leave the defaults: the longest time, no commentary.
        std::optional<qint64> preferred;
        bool withComment = false;
        if (read.ok() && read.value().ok()) {
            const Json* cond = kvjson::member(read.value().body(), "cond");
            // A missing `cond`, or one that is not an object, leaves the defaults as a failed read
            // does.
            if (cond && cond->is_object()) {
                preferred = lesson_logic_227::_numOrNull(*cond, "minutes");
                withComment = lesson_logic_227::_num(*cond, "with_comment") == 1;
            }
        }
        WalkinOffer& offer = apply->offer;
        offer.minutes = lesson_handi_235::lessonWalkinDefaultMinutes(offer.minuteChoices, preferred);
        // A saved wish for commentary counts only when the slot has a fee for it: with_comment 1
        // and no fee_comment gives false, while a fee of 0 still allows true.
        offer.withComment = offer.feeComment.has_value() && withComment;
        _applyDialog(apply);
    });
}

// Expects a complete offer, as the dialog is the last step and nothing more is read after it.
void LobbyLessonRoom::_applyDialog(const std::shared_ptr<Apply>& apply)
{
    // No request follows, so the client does not wait while the member decides. This runs inside
    // the client's own callback, where the delayed delete of _lessonClient matters.
    apply->client.reset();
    lobby_walkin::showWalkinDialog(&_s, apply->offer)
        .onDone(this, [this, apply](const Outcome<std::optional<WalkinAnswer>>& closed) {
            // A closed dialog without a choice, a failed one and a lobby that has gone all give
            // none.
            if (!_s.isShown() || !closed.ok() || !closed.value())
                return apply->answer.resolve(std::nullopt);
            const WalkinAnswer& chosen = *closed.value();
            // Choosing the card page gives up this application: the page is opened on the side,
            // and the promise gets none without waiting for it.
            if (chosen.kind == WalkinAnswer::Kind::card) {
                _openCardPage();
                return apply->answer.resolve(std::nullopt);
            }
            apply->answer.resolve(lesson_handi_235::lessonApplyOfWalkin(chosen.minutes, chosen.withComment));
        });
}

// Opens an address only from an answer whose `ok` is the boolean true. A failure, a missing answer
// or a refusal, such as the one for a login without a token, ends without a message.
void LobbyLessonRoom::_openCardPage()
{
    _feePayPageFor().onDone(this, [](const Outcome<std::optional<Json>>& page) {
        if (!page.ok() || !page.value())
            return;
        // The type is checked before the value is read, so a number or a text in `ok` counts as a
        // refusal.
        const Json* ok = kvjson::member(*page.value(), "ok");
        if (!ok || !ok->is_boolean() || !ok->get<bool>())
            return;
        const QString url = kvjson::stringOr(*page.value(), "url");
        // Only an https or mailto address leaves the program.
        if (!url.isEmpty())
            gOpenUrl(QUrl(url));
    });
}
