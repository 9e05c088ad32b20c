#pragma once

#include "net/api/http_call.h"
#include "net/lesson/kv_lesson_answer.h"
#include "util/async/pending.h"
#include "util/json/json_fwd.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>

// A teacher's terms for new slots, as the conditions and a new slot carry them.
struct KvLessonTerms {
    int capacity = 1;                   // boards at the same time, 1 to 4
    int minutes = 0;                    // the longest time a pupil may choose
    qint64 feeBase = 0;                 // yen
    qint64 feePer10min = 0;             // yen per 10 minutes
    std::optional<qint64> feeComment;   // yen for a commented game; none when not offered
    bool handiDownOk = false;           // a reduced handicap is accepted
};

// The client of the lesson service under "/api/lesson/" of the general web API, with the
// member's token as bearer token (none when it is empty). No call fails: a request that
// fails, gets no JSON object back, or no answer within 20 s (POST) or 15 s (GET), answers
// the failure answer. Nothing is retried and no token is renewed. Request bodies keep
// their keys in the order written, and send null and false rather than leave them out.
class KvLessonClient : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kPostLimitMs = 20'000;
    static constexpr qint64 kGetLimitMs = 15'000;

    using Query = QList<std::pair<QString, QString>>;

    KvLessonClient(const QString& baseUrl, const QString& token, QObject* parent = nullptr);

    // Reads.
    Pending<KvLessonAnswer> home();
    // The slots of the month yyyymm ("slots", "carry", "carry_text", "title", "prev_ym",
    // "next_ym", "ym").
    // Named so because Qt takes the word "slots" for its own.
    Pending<KvLessonAnswer> slotsOf(qint64 month);
    // The slots a reservation may move to ("move_slots", "move_cancel", "move_text").
    Pending<KvLessonAnswer> moveTargets(qint64 reserveId);
    Pending<KvLessonAnswer> reserves();
    Pending<KvLessonAnswer> conditions();
    Pending<KvLessonAnswer> fees();

    // A member's operations.
    Pending<KvLessonAnswer> reserve(int minutes, qint64 slotId, bool withComment);
    Pending<KvLessonAnswer> reserveRefund(qint64 reserveId);
    Pending<KvLessonAnswer> reserveMove(qint64 newSlotId, qint64 reserveId);
    Pending<KvLessonAnswer> reserveCancel(qint64 reserveId);
    Pending<KvLessonAnswer> memberConditionSet(int handiDown, int minutes, bool withComment);

    // A teacher's operations.
    Pending<KvLessonAnswer> proConditionSet(const KvLessonTerms& terms);
    // A slot on the day yyyymmdd at "HH:MM".
    Pending<KvLessonAnswer> slotAdd(qint64 date, const QString& time, const KvLessonTerms& terms);
    // `reason` is the chosen reason (empty when none), `note` the free note.
    Pending<KvLessonAnswer> slotCancel(qint64 slotId, const QString& note, const QString& reason);
    Pending<KvLessonAnswer> slotClose(qint64 slotId);
    // How many of today's slots a logout would close ("count"), whether the teacher should
    // be asked first ("advice" 1) and how many entries they hold ("waiting"); closes
    // nothing.
    Pending<KvLessonAnswer> logoutProbe();
    // Closes today's slots of the teacher.
    Pending<KvLessonAnswer> logoutClose();

    // The request address: the base without one trailing "/", the path, then the query's
    // entries in order as form components (a blank as "+").
    QString urlOf(const QString& path, const Query& query = {}) const;

private:
    Pending<KvLessonAnswer> _get(const QString& path, const Query& query = {});
    Pending<KvLessonAnswer> _post(const QString& path, const Json& body);
    Pending<KvLessonAnswer> _answerOf(Pending<http_call::Reply> reply);

    QString _baseUrl;
    QString _token;
    QNetworkAccessManager _nam;
};
