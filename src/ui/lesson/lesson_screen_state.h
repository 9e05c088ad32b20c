#pragma once

#include "net/lesson/kv_lesson_answer.h"
#include "util/async/clock.h"
#include "util/async/pending.h"
#include "util/json/json.h"
#include "util/lobby/room_message_spans.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class KvLessonClient;
namespace lesson_schedule_tab {
struct SlotTable;
}

// How an operation tells its answer: `plain` shows a success without its red phrases;
// `reloadAlways` reloads after a failure too.
struct LessonOperateWay {
    bool plain = false;
    bool reloadAlways = false;
};

// Asks the lobby for the address of the card-registration page: {ok, url} or {ok: false,
// error}, or nothing when the lobby did not answer.
using LessonCardPage = std::function<Pending<std::optional<Json>>()>;

// What the state asks of the page that shows it.
struct LessonScreenHooks {
    // The page is still shown; every handler of an answer asks first.
    std::function<bool()> shown;
    // One screen update is done: the page redraws.
    std::function<void()> changed;
};

// The state of the lesson screen (指導対局の設定), without widgets: the member's lesson
// home, the shown tab and month, what the four reads brought, the message bar, the drafts
// of the conditions forms, and the reload and operations that change them. The client and
// the home belong to the lobby; the state owns its reload timer.
class LessonScreen227State : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kReloadMs = 30'000;
    static constexpr qint64 kCardPollMs = 5'000;
    static constexpr int kCardPollsMax = 120;

    LessonScreen227State(KvLessonClient* client, Json home, LessonScreenHooks hooks, QObject* parent = nullptr);

    // Readers of the home.
    qint64 _homeNum(const char* key, qint64 orElse = 0) const;
    QList<qint64> _homeInts(const char* key) const;
    // The texts of a list of the home, trimmed, empty ones dropped.
    QStringList _homeStrs(const char* key) const;
    QString _homeText(const char* key) const;
    // The member is a teacher.
    bool _pro() const;

    // The first reload, not waited for, and the periodic one, which skips its turn while
    // busy or after the page has gone.
    void start();
    // The page closed: the reload and card timers stop, the open reservation dialog is no
    // longer repainted; answers still under way are dropped.
    void close();

    // The picked rows, while they are in the lists.
    std::optional<Json> _slotRow() const;
    std::optional<Json> _reserveRow() const;
    // A tap on a row picks it, or unpicks it when it was picked, and empties the bar.
    void tapSlot(qint64 id);
    void tapReserve(qint64 id);
    // Shows the month yyyymm: the picks and the bar emptied, then a reload not waited for.
    void _goMonth(qint64 month);

    // A press's flow, from the press to its request's answer (or to its dialog answered
    // no): while one runs, or while busy, the tabs' buttons and the month bar take no
    // press, so a double click or a press between a dialog's answer and its request
    // sends nothing more. The periodic reload only looks at `_busy`.
    bool _locked() const { return _busy || _inFlow; }
    // Starts a flow: false when locked.
    bool beginFlow();
    void endFlow();

    // Reads the home again; a success replaces `_home` and repaints the open reservation
    // dialog, a failure changes nothing. `_busy` is not touched. Reads overlap while the
    // card page is polled, and answers can come back out of order: one older than the home
    // already shown is dropped, so a card once seen registered never disappears again.
    Pending<std::monostate> _refreshHome();
    // Opens the card-registration page through the lobby's callback and polls the home
    // every 5 s (at most 120 times) until the card shows registered.
    Pending<std::monostate> _openCardPage(const LessonCardPage& cardPage);

    // Reads the month's slots, the reservations, the conditions and the fees, one after
    // the other, and merges what came (mergeReload); answers when finished.
    Pending<std::monostate> _reload();
    // The merge of the four answers: a failed read keeps what was shown, the slots' error
    // winning the message bar; picks no longer in the lists are dropped.
    // `slotTable`, when given, was made of the month's rows: they are taken from it.
    void mergeReload(const KvLessonAnswer& month, const KvLessonAnswer& reserved, const KvLessonAnswer& cond,
                     const KvLessonAnswer& fees,
                     std::shared_ptr<const lesson_schedule_tab::SlotTable> slotTable = nullptr);

    // Sets the message bar when the page is shown.
    void _say(const QString& text, bool ok = false, const QStringList& red = {});
    // Shows another tab and empties the message bar.
    void showTab(int tab);

    // Runs an operation that changes something on the service: busy while it runs, its
    // message or error in the bar, and a reload after success. `onAnswer` runs after busy
    // is cleared, before the message, and only while the page is shown.
    Pending<std::monostate> operate(const std::function<Pending<KvLessonAnswer>(KvLessonClient&)>& send,
                                    const std::function<void(const KvLessonAnswer&)>& onAnswer = {},
                                    LessonOperateWay way = {});
    // The lesson client, null once the lobby dropped it.
    KvLessonClient* client() const;
    // The page is still shown.
    bool _shown() const { return _hooks.shown && _hooks.shown(); }
    // One screen update: the page redraws.
    void _changed() const;

    // Fills the drafts of the member's or the teacher's form from the saved conditions,
    // once; again once the conditions of a successful save have been read back.
    void _condFillDraft();
    // The choice lists of the forms.
    QList<qint64> memberMinuteChoices() const;
    QList<qint64> proMinuteChoices() const { return _homeInts("minutes_list"); }
    QList<qint64> proFeeBaseChoices() const { return _homeInts("fee_base_list"); }
    QList<qint64> proFee10Choices() const { return _homeInts("fee_10min_list"); }
    QList<qint64> proFeeCommentChoices() const { return _homeInts("fee_comment_list"); }
    Pending<std::monostate> _saveMemberCond();
    Pending<std::monostate> _saveProCond();

    // The message bar's text in plain and red pieces.
    QList<room_lobby_screen::RoomMsgPart> _msgText() const;
    // The width of a dialog's content in a window `window` wide: the preferred width when
    // it leaves 40 pixels on each side, else what does, but never below 260.
    static int _dlgWidth(int window, int preferred);

    Json _home;
    // Numbers of the last home read asked and of the one whose answer `_home` holds.
    quint64 _homeAsked = 0;
    quint64 _homeShown = 0;
    int _tab = 0;
    qint64 _ym = 0;
    QString _title;
    std::optional<qint64> _prevYm;
    std::optional<qint64> _nextYm;
    QList<Json> _slots;
    // The lines of the schedule table, made of `_slots` by the reload that read them.
    std::shared_ptr<const lesson_schedule_tab::SlotTable> _slotTable;
    QList<Json> _reserves;
    qint64 _carry = 0;
    QString _carryText;
    std::optional<qint64> _pickSlotId;
    std::optional<qint64> _pickReserveId;
    bool _busy = false;
    bool _payoutReady = false;
    std::optional<Json> _cond;
    QList<Json> _fees;
    QString _feesNotice;
    bool _condFilled = false;
    // A save was accepted: the drafts are filled again from the conditions the next reload
    // reads, not from those held before the save (the tab is drawn again in between, and
    // refilling then would put the old values back in the form).
    bool _condRefill = false;
    qint64 _proCapacity = 1;
    qint64 _proMinutes = 30;
    qint64 _proFeeBase = 1650;
    qint64 _proFee10 = 0;
    std::optional<qint64> _proFeeComment;
    bool _proHandiOk = true;
    qint64 _memMinutes = 30;
    bool _memWithComment = false;
    qint64 _memHandiDown = 0;
    Timer _reloadTimer;
    QString _msg;
    QStringList _msgRed;
    bool _msgOk = false;
    Timer _cardTimer;
    int _cardPolls = 0;
    // Repaints the open reservation dialog; empty while none is shown.
    std::function<void()> _dialogRepaint;
    bool _inFlow = false;

private:
    struct ReloadRun {
        qint64 month = 0;
        QList<KvLessonAnswer> answers;
        bool slotTableAsked = false;
        std::shared_ptr<const lesson_schedule_tab::SlotTable> slotTable;
        Promise<std::monostate> done;
    };
    void _readNext(const std::shared_ptr<ReloadRun>& run);
    void _cardTick();
    QPointer<KvLessonClient> _client;
    LessonScreenHooks _hooks;
};
