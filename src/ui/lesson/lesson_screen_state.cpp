/*
 * Keeps the lesson screen's data current and runs its requests against the lesson client, handing
 * each change to the page through two hooks. A reload collects four answers in turn in a shared
 * run, and one merge then writes them into the fields, so the screen does not change piecemeal
 * while the reads come in. Saves and other changes go through operate, which sends, reports in the
 * message bar and then starts the same reload. The busy flag spans those two paths, while the flow
 * flag covers a press from its start to its end. Handlers that write to the screen ask the shown
 * hook first, because answers may arrive after the page has closed.
 */
#include "ui/lesson/lesson_screen_state.h"

#include "net/lesson/kv_lesson_client.h"
#include "ui/lesson/lesson_schedule_tab.h"
#include "util/app/url_opener.h"
#include "util/lesson/lesson_bounds.h"
#include "util/lesson/lesson_logic_227.h"
#include "util/lesson/lesson_screen_rules.h"
#include "util/lesson/lesson_slot_rules.h"

#include <QUrl>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

using lesson_logic_227::_num;
using lesson_logic_227::_numOrNull;
using lesson_screen_227::lessonPickWithCond;

namespace {

// Folds a request that broke off into a failure answer, so the code after it has a single ok() to
// test for both kinds of failure.
KvLessonAnswer answerOf(const Outcome<KvLessonAnswer>& outcome)
{
    return outcome.ok() ? outcome.value() : KvLessonAnswer::failure();
}

// The first match wins if an id occurs twice. The row is returned as a copy, so it stays valid
// when a reload replaces the list.
std::optional<Json> rowWith(const QList<Json>& rows, const char* key, const std::optional<qint64>& id)
{
    if (id)
        for (const Json& row : rows)
            if (lesson_screen_227::lessonNum(row, key) == *id)
                return row;
    return std::nullopt;
}

// The pick stays only while some row still has that id.
void prunePick(std::optional<qint64>& pick, const QList<Json>& rows, const char* key)
{
    if (!pick)
        return;
    for (const Json& row : rows)
        if (lesson_screen_227::lessonNum(row, key) == *pick)
            return;
    pick.reset();
}

// The drafts go out as they are; a saved number beyond an int saturates.
int toInt(qint64 n)
{
    return int(std::clamp<qint64>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

LessonScreen227State::LessonScreen227State(KvLessonClient* client, Json home, LessonScreenHooks hooks,
                                           QObject* parent)
    : QObject(parent), _home(std::move(home)), _client(client), _hooks(std::move(hooks))
{
    // The month comes from the home until the first merge, which takes over the month named in the
    // slots' answer.
    _ym = _homeNum("ym");
}

qint64 LessonScreen227State::_homeNum(const char* key, qint64 orElse) const
{
    return _numOrNull(_home, key).value_or(orElse);
}

QList<qint64> LessonScreen227State::_homeInts(const char* key) const
{
    QList<qint64> out;
    const Json* list = kvjson::member(_home, key);
    if (!list || !list->is_array())
        return out;
    for (const Json& item : *list) {
        // The cap counts accepted numbers, not items read: entries skipped below do not use up a
        // place.
        if (out.size() >= lesson_bounds::kMaxRows)
            break;
        if (item.is_number_integer()) {
            // An unsigned value above the signed maximum would turn negative in the conversion
            // below, as 9223372036854775808 would, so it is skipped instead.
            if (item.is_number_unsigned() && item.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
                continue;
            out.append(item.get<qint64>());
        } else if (item.is_string()) {
            // Numbers written as text count too, with blanks around them removed; text that gives
            // no number is left out without ending the list.
            if (const auto n = lesson_logic_227::lessonDecimal(kvjson::toQString(item.get_ref<const std::string&>()).trimmed()))
                out.append(*n);
        }
    }
    return out;
}

QStringList LessonScreen227State::_homeStrs(const char* key) const
{
    QStringList out;
    const Json* list = kvjson::member(_home, key);
    if (!list || !list->is_array())
        return out;
    for (const Json& item : *list) {
        if (out.size() >= lesson_bounds::kMaxRows)
            break;
        // lessonTextOf reads a named member of an object, so each bare list item is wrapped under
        // a key of its own to get the same conversion to text.
        Json holder = Json::object();
        holder["v"] = item;
        const QString text = lesson_logic_227::lessonTextOf(holder, "v").trimmed();
        if (!text.isEmpty())
            out.append(text);
    }
    return out;
}

QString LessonScreen227State::_homeText(const char* key) const
{
    return lesson_logic_227::lessonTextOf(_home, key);
}

KvLessonClient* LessonScreen227State::client() const
{
    return _client.data();
}

bool LessonScreen227State::_pro() const
{
    return lesson_logic_227::lessonIsPro(_homeText("role"));
}

void LessonScreen227State::start()
{
    _reload();
    // The timer looks at `_shown()` at each turn, so a hidden page costs a skipped turn and does
    // not end the timer; only close() does that.
    _reloadTimer = Clock::current().periodic(kReloadMs, this, [this] {
        if (_shown() && !_busy)
            _reload();
    });
}

void LessonScreen227State::close()
{
    _reloadTimer.cancel();
    _cardTimer.cancel();
    _dialogRepaint = nullptr;
}

std::optional<Json> LessonScreen227State::_slotRow() const
{
    return rowWith(_slots, "slot_id", _pickSlotId);
}

std::optional<Json> LessonScreen227State::_reserveRow() const
{
    return rowWith(_reserves, "reserve_id", _pickReserveId);
}

void LessonScreen227State::tapSlot(qint64 id)
{
    // With 7 picked, a tap on 7 leaves no pick and a tap on 9 moves the pick to 9, so at most one
    // slot is picked.
    _pickSlotId = _pickSlotId == id ? std::nullopt : std::optional<qint64>(id);
    _msg.clear();
    _changed();
}

void LessonScreen227State::tapReserve(qint64 id)
{
    _pickReserveId = _pickReserveId == id ? std::nullopt : std::optional<qint64>(id);
    _msg.clear();
    _changed();
}

void LessonScreen227State::_goMonth(qint64 month)
{
    // The month is set before the reload because _reload copies `_ym` into its run as it starts.
    // The old rows stay up until the answers are merged.
    _ym = month;
    _pickSlotId.reset();
    _pickReserveId.reset();
    _msg.clear();
    _changed();
    _reload();
}

// A caller that got true must call endFlow on every way out, or the screen stays locked: the end
// of a reload clears `_busy` but not `_inFlow`.
bool LessonScreen227State::beginFlow()
{
    if (_locked())
        return false;
    _inFlow = true;
    _changed();
    return true;
}

void LessonScreen227State::endFlow()
{
    // The flag is cleared even when the page is gone; only the redraw depends on the page being
    // shown.
    _inFlow = false;
    if (_shown())
        _changed();
}

Pending<std::monostate> LessonScreen227State::_refreshHome()
{
    Promise<std::monostate> done;
    if (!_client) {
        done.resolve({});
        return done.pending();
    }
    const quint64 asked = ++_homeAsked;
    _client->home().onDone(this, [this, done, asked](const Outcome<KvLessonAnswer>& o) {
        // If reads 4 and 5 overlap and 5 answers first, `_homeShown` becomes 5, and the later
        // answer to 4 fails the test 4 > 5. A failed read leaves `_homeShown` alone, so an older
        // success can still be used.
        if (_shown() && o.ok() && o.value().ok() && asked > _homeShown) {
            _homeShown = asked;
            _home = o.value().body();
            _changed();
            if (_dialogRepaint)
                _dialogRepaint();
        }
        // Resolved after a failed or dropped answer as well: whoever waits learns that the read
        // has ended, not that the home changed.
        done.resolve({});
    });
    return done.pending();
}

Pending<std::monostate> LessonScreen227State::_openCardPage(const LessonCardPage& cardPage)
{
    Promise<std::monostate> done;
    if (!cardPage) {
        done.resolve({});
        return done.pending();
    }
    // The one way out for every failure below: it puts the given error, or the general failure
    // text when there is none, in the bar and resolves the promise so that the waiting flow can
    // end.
    const auto fail = [this, done](const QString& error) {
        _say(error.isEmpty() ? KvLessonAnswer::failureText() : error);
        done.resolve({});
    };
    cardPage().onDone(this, [this, done, fail](const Outcome<std::optional<Json>>& o) {
        const std::optional<Json> answer = o.ok() ? o.value() : std::nullopt;
        const Json* ok = answer ? kvjson::member(*answer, "ok") : nullptr;
        // Only a JSON true counts as granted; a 1 or the text "true" does not.
        const bool granted = ok && ok->is_boolean() && ok->get<bool>();
        const QString address = answer ? lesson_logic_227::lessonTextOf(*answer, "url") : QString();
        if (!granted || address.isEmpty()) {
            fail(answer ? lesson_logic_227::lessonTextOf(*answer, "error") : QString());
            return;
        }
        // Strict mode refuses a malformed address where Qt's default mode would try to repair it.
        const QUrl url(address, QUrl::StrictMode);
        if (!url.isValid()) {
            fail({});
            return;
        }
        gOpenUrl(url).onDone(this, [this, done, fail](const Outcome<bool>& opened) {
            if (!opened.ok() || !opened.value()) {
                fail({});
                return;
            }
            // Opening the page again replaces the earlier polling and gives it the full number of
            // turns. The promise resolves once the page is open, without waiting for the
            // registration.
            _cardTimer.cancel();
            _cardPolls = 0;
            _cardTimer = Clock::current().periodic(kCardPollMs, this, [this] { _cardTick(); });
            done.resolve({});
        });
    });
    return done.pending();
}

void LessonScreen227State::_cardTick()
{
    // An address opened after the page closed still starts this timer, so the tick itself must be
    // able to stop it.
    if (!_shown()) {
        _cardTimer.cancel();
        return;
    }
    // The 120 turns at 5 seconds make ten minutes, and turn 121 cancels. The test sees the home as
    // earlier reads left it, so a registration found by this turn's read stops the polling at the
    // next one.
    ++_cardPolls;
    if (_cardPolls <= kCardPollsMax && _homeNum("credit_registered") != 1)
        _refreshHome();
    else
        _cardTimer.cancel();
}

void LessonScreen227State::_changed() const
{
    if (_hooks.changed)
        _hooks.changed();
}

Pending<std::monostate> LessonScreen227State::_reload()
{
    Promise<std::monostate> done;
    // For a page that is gone nothing is read and `_busy` is not set; the caller gets an answer at
    // once.
    if (!_shown()) {
        done.resolve({});
        return done.pending();
    }
    _busy = true;
    _changed();
    // The run is shared by the handlers of all the reads, which keeps the collected answers alive
    // from one turn to the next.
    auto run = std::make_shared<ReloadRun>();
    run->month = _ym;
    run->done = done;
    _readNext(run);
    return done.pending();
}

// One read after the other, each asked only when the one before has answered.
void LessonScreen227State::_readNext(const std::shared_ptr<ReloadRun>& run)
{
    QList<KvLessonAnswer>& answers = run->answers;
    // The number of answers is also the step: 0 asks for the slots, 1 the reservations, 2 the
    // conditions, 3 the fees, and 4 means that all have come. Each step must therefore append
    // exactly one answer, failed or not.
    if (answers.size() == 4) {
        // The lines of the month's table are made first, a share a turn.
        if (_shown() && answers.at(0).ok() && !std::exchange(run->slotTableAsked, true)) {
            // The exchange sets the flag on the first pass, so when this handler calls _readNext
            // again the same test fails and the merge follows. A table that could not be made
            // stays null, and the merge then takes the rows from the answer.
            lesson_schedule_tab::slotTableInTurns(answers.at(0).rows("slots"), _pro(), this)
                .onDone(this, [this, run](const Outcome<std::shared_ptr<const lesson_schedule_tab::SlotTable>>& made) {
                    if (made.ok())
                        run->slotTable = made.value();
                    _readNext(run);
                });
            return;
        }
        if (_shown()) {
            mergeReload(answers.at(0), answers.at(1), answers.at(2), answers.at(3), run->slotTable);
            _changed();
        }
        run->done.resolve({});
        return;
    }
    // The client can vanish between two reads. The remaining steps are then filled with failures,
    // so the merge still runs and clears `_busy`.
    if (!_client) {
        answers.append(KvLessonAnswer::failure());
        _readNext(run);
        return;
    }
    KvLessonClient& c = *_client;
    const Pending<KvLessonAnswer> read = answers.isEmpty() ? c.slotsOf(run->month)
                                         : answers.size() == 1 ? c.reserves()
                                         : answers.size() == 2 ? c.conditions()
                                                               : c.fees();
    read.onDone(this, [this, run](const Outcome<KvLessonAnswer>& o) {
        run->answers.append(answerOf(o));
        _readNext(run);
    });
}

void LessonScreen227State::mergeReload(const KvLessonAnswer& month, const KvLessonAnswer& reserved,
                                       const KvLessonAnswer& cond, const KvLessonAnswer& fees,
                                       std::shared_ptr<const lesson_schedule_tab::SlotTable> slotTable)
{
    _busy = false;
    if (month.ok()) {
        // The rows the table was made of, when it was.
        _slotTable = std::move(slotTable);
        // Rows and table must come from the same read, or the lines drawn and the rows looked up
        // by a pick would differ. Without a table the rows come straight from the answer.
        _slots = _slotTable ? _slotTable->rows : month.rows("slots");
        _carry = month.intOf("carry");
        _carryText = month.textOf("carry_text");
        _title = month.textOf("title");
        const qint64 prev = month.intOf("prev_ym");
        const qint64 next = month.intOf("next_ym");
        // A 0 means there is no month on that side, so it is kept as an empty value, not as a
        // month.
        _prevYm = prev != 0 ? std::optional<qint64>(prev) : std::nullopt;
        _nextYm = next != 0 ? std::optional<qint64>(next) : std::nullopt;
        _ym = month.intOf("ym", _ym);
    } else {
        _msg = month.error();
        _msgOk = false;
    }
    if (reserved.ok()) {
        _reserves = reserved.rows("reserves");
        _payoutReady = reserved.intOf("payout_ready") == 1;
    } else if (month.ok()) {
        // Shown only when the slots came, so their error is not overwritten. Failed conditions or
        // fees leave no message, and a reload without errors leaves the bar as it was, which keeps
        // the message of the operation before it.
        _msg = reserved.error();
        _msgOk = false;
    }
    if (cond.ok()) {
        const Json* saved = kvjson::member(cond.body(), "cond");
        // A successful answer without a conditions object empties the saved ones; a failed read
        // keeps them.
        _cond = saved && saved->is_object() ? std::optional<Json>(*saved) : std::nullopt;
        // The mark is used up only by a successful read of the conditions. If that read fails, the
        // refill waits for a later reload.
        if (_condRefill) {
            _condRefill = false;
            _condFilled = false;
        }
    }
    if (fees.ok()) {
        _fees = fees.rows("fees");
        _feesNotice = fees.textOf("notice");
    }
    // Pruning comes after both lists are settled, since a pick has to be checked against the new
    // rows.
    prunePick(_pickSlotId, _slots, "slot_id");
    prunePick(_pickReserveId, _reserves, "reserve_id");
}

void LessonScreen227State::_say(const QString& text, bool ok, const QStringList& red)
{
    if (!_shown())
        return;
    _msg = text;
    _msgOk = ok;
    _msgRed = red;
    _changed();
}

void LessonScreen227State::showTab(int tab)
{
    _tab = tab;
    _msg.clear();
    _changed();
}

Pending<std::monostate> LessonScreen227State::operate(
    const std::function<Pending<KvLessonAnswer>(KvLessonClient&)>& send,
    const std::function<void(const KvLessonAnswer&)>& onAnswer, LessonOperateWay way)
{
    // The lock is not tested here; beginFlow is where a second press is turned away.
    Promise<std::monostate> done;
    _busy = true;
    _changed();
    // Without a client the failure takes the same path as a real answer, so busy is cleared and
    // the error shown in one place.
    const Pending<KvLessonAnswer> sent = _client ? send(*_client) : Pending<KvLessonAnswer>::resolved(KvLessonAnswer::failure());
    sent.onDone(this, [this, done, onAnswer, way](const Outcome<KvLessonAnswer>& o) {
        if (!_shown()) {
            done.resolve({});
            return;
        }
        const KvLessonAnswer answer = answerOf(o);
        // Busy is cleared before the callback and set again by the reload, so the callback runs
        // with `_busy` false.
        _busy = false;
        if (onAnswer)
            onAnswer(answer);
        _changed();
        if (answer.ok())
            _say(answer.message(), true, way.plain ? QStringList() : answer.textsOf());
        else
            _say(answer.error(), false, {});
        if (!answer.ok() && !way.reloadAlways) {
            done.resolve({});
            return;
        }
        // The caller's promise waits for the reload too, so on a shown page the merge has already
        // run when it resolves.
        _reload().onDone(this, [done](const Outcome<std::monostate>&) { done.resolve({}); });
    });
    return done.pending();
}

QList<qint64> LessonScreen227State::memberMinuteChoices() const
{
    return lesson_logic_227::condMemberMinutesChoices(_homeNum("cond_minutes_max", 60));
}

void LessonScreen227State::_condFillDraft()
{
    if (_condFilled)
        return;
    _condFilled = true;
    const auto saved = [this](const char* key) { return _cond ? _numOrNull(*_cond, key) : std::nullopt; };
    if (_pro()) {
        // The fallback is the first entry of the list, or a fixed number when the list is empty:
        // minutes 20 and 40 give 20, no minutes give 30.
        const auto firstOr = [](const QList<qint64>& list, qint64 byDefault) {
            return list.isEmpty() ? byDefault : list.first();
        };
        const QList<qint64> minutes = proMinuteChoices();
        const QList<qint64> bases = proFeeBaseChoices();
        const QList<qint64> per10 = proFee10Choices();
        _proCapacity = lessonPickWithCond({1, 2, 3, 4}, saved("capacity"), std::nullopt, 1);
        _proMinutes = lessonPickWithCond(minutes, saved("minutes"), std::nullopt, firstOr(minutes, 30));
        _proFeeBase = lessonPickWithCond(bases, saved("fee_base"), std::nullopt, firstOr(bases, 1650));
        _proFee10 = lessonPickWithCond(per10, saved("fee_per_10min"), std::nullopt, firstOr(per10, 0));
        const std::optional<qint64> comment = saved("fee_comment");
        // A saved comment fee is kept only while the home still offers it: with 500 and 1000 on
        // offer, a saved 800 leaves the draft empty.
        _proFeeComment = comment && proFeeCommentChoices().contains(*comment) ? comment : std::nullopt;
        // With no saved conditions the box starts ticked; with saved ones only a 1 ticks it.
        _proHandiOk = !_cond || _num(*_cond, "handi_down_ok") == 1;
    } else {
        _memMinutes = lessonPickWithCond(memberMinuteChoices(), saved("minutes"), std::nullopt, 30);
        _memWithComment = _cond && _num(*_cond, "with_comment") == 1;
        _memHandiDown = _cond ? _num(*_cond, "handi_down") : 0;
    }
}

Pending<std::monostate> LessonScreen227State::_saveMemberCond()
{
    const int handi = toInt(_memHandiDown);
    const int minutes = toInt(_memMinutes);
    const bool comment = _memWithComment;
    return operate([=](KvLessonClient& c) { return c.memberConditionSet(handi, minutes, comment); },
                   [this](const KvLessonAnswer& a) {
                       if (a.ok())
                           _condRefill = true;
                   });
}

Pending<std::monostate> LessonScreen227State::_saveProCond()
{
    KvLessonTerms terms;
    // Capacity and minutes are narrowed to int with saturation, while the fees are handed over as
    // they are.
    terms.capacity = toInt(_proCapacity);
    terms.minutes = toInt(_proMinutes);
    terms.feeBase = _proFeeBase;
    terms.feePer10min = _proFee10;
    terms.feeComment = _proFeeComment;
    terms.handiDownOk = _proHandiOk;
    return operate([terms](KvLessonClient& c) { return c.proConditionSet(terms); },
                   [this](const KvLessonAnswer& a) {
                       if (a.ok())
                           _condRefill = true;
                   });
}

QList<room_lobby_screen::RoomMsgPart> LessonScreen227State::_msgText() const
{
    return room_lobby_screen::phraseParts(_msg, _msgRed);
}

int LessonScreen227State::_dlgWidth(int window, int preferred)
{
    // With 560 preferred, a window of 1000 gives 560 and one of 600 gives 520. A window of 300
    // gives 260, the floor winning over the 220 left. A preferred width below 260 is returned
    // unchanged when it fits.
    if (preferred <= window - 80)
        return preferred;
    return std::max(window - 80, 260);
}
