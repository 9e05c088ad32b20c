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

    LessonScreen227State(KvLessonClient* client, Json home, LessonScreenHooks hooks, QObject* parent = nullptr);

    // Readers of the home.
    qint64 _homeNum(const char* key, qint64 orElse = 0) const;
    QList<qint64> _homeInts(const char* key) const;
    QString _homeText(const char* key) const;
    // The member is a teacher.
    bool _pro() const;

    // The first reload, not waited for, and the periodic one, which skips its turn while
    // busy or after the page has gone.
    void start();
    // The page closed: the reload timer stops; answers still under way are dropped.
    void close();

    // Reads the month's slots, the reservations, the conditions and the fees, one after
    // the other, and merges what came (mergeReload); answers when finished.
    Pending<std::monostate> _reload();
    // The merge of the four answers: a failed read keeps what was shown, the slots' error
    // winning the message bar; picks no longer in the lists are dropped.
    void mergeReload(const KvLessonAnswer& month, const KvLessonAnswer& reserved, const KvLessonAnswer& cond,
                     const KvLessonAnswer& fees);

    // Sets the message bar when the page is shown.
    void _say(const QString& text, bool ok = false, const QStringList& red = {});
    // Shows another tab and empties the message bar.
    void showTab(int tab);

    // Runs an operation that changes something on the service: busy while it runs, its
    // message or error in the bar, and a reload after success. `onAnswer` runs after busy
    // is cleared, before the message, and only while the page is shown.
    Pending<std::monostate> operate(const std::function<Pending<KvLessonAnswer>(KvLessonClient&)>& send,
                                    const std::function<void(const KvLessonAnswer&)>& onAnswer = {});

    // Fills the drafts of the member's or the teacher's form from the saved conditions,
    // once; again after a successful save.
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
    int _tab = 0;
    qint64 _ym = 0;
    QString _title;
    std::optional<qint64> _prevYm;
    std::optional<qint64> _nextYm;
    QList<Json> _slots;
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

private:
    struct ReloadRun {
        qint64 month = 0;
        QList<KvLessonAnswer> answers;
        Promise<std::monostate> done;
    };
    void _readNext(const std::shared_ptr<ReloadRun>& run);
    bool _shown() const { return _hooks.shown && _hooks.shown(); }
    void _changed() const;

    QPointer<KvLessonClient> _client;
    LessonScreenHooks _hooks;
};
