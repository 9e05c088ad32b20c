/*
 * Reads numbers, dates and texts out of the service's JSON rows and words them for the lesson
 * screens. Values pass through two stages: the readers turn a field into an optional number or a
 * length-limited text, and the formatters turn that into what is shown, with one dash for whatever
 * is absent. Dates travel as integers of the form yyyymmdd and become a day count only where the
 * calendar matters, to check a day or find its weekday. No state is kept between calls.
 */
#include "util/lesson/lesson_logic_227.h"

#include "util/json/json.h"
#include "util/lesson/lesson_bounds.h"
#include "util/text/code_points.h"

#include <QStringList>

#include <array>
#include <limits>

namespace lesson_logic_227 {
namespace {

// Stands for a missing value, so that it reads differently from a real zero: no amount gives "－",
// an amount of 0 gives "0円".
const QString kLessonNone = QStringLiteral("－");

// Days since 1970-01-01 of a proleptic Gregorian date, for any 64-bit year the service
// can send (year 0 included), without the calendar classes' limits.
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d)
{
    // The year is counted from March, which puts the leap day at its very end: 1970-01-01 is
    // handled as month 10 (March being 0) of 1969.
    y -= m <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted to round down: year -1 falls
    // in era -1 as its year 399, which keeps `yoe` within 0 to 399.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    // The fraction gives the days before a month counted from March: for April, (153 * 1 + 2) / 5
    // = 31, the length of March.
    const qint64 doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years hold 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01, which
    // therefore gives 0.
    return era * 146097 + doe - 719468;
}

bool leapYear(qint64 y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

}  // namespace

std::optional<qint64> lessonDecimal(QStringView text)
{
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == u'-';
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+'))
        i = 1;
    // Catches both an empty text and a lone sign, which would otherwise read as 0.
    if (i == text.size())
        return std::nullopt;
    // Accumulated toward the sign, so the smallest 64-bit integer reads too.
    qint64 n = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Only ASCII digits pass; QChar::isDigit would also take full-width ones, whose codes the
        // subtraction below cannot turn into a digit.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // The builtins return true on overflow, so a number beyond 64 bits gives none instead of
        // wrapping.
        if (__builtin_mul_overflow(n, 10, &n) || __builtin_add_overflow(n, negative ? -digit : digit, &n))
            return std::nullopt;
    }
    return n;
}

// Stricter than lesson_handi_235::_n: a real gives none here but is truncated there, and an
// unsigned number too large for qint64 gives none instead of the largest value.
std::optional<qint64> _numOrNull(const Json& row, const char* key)
{
    const Json* v = kvjson::member(row, key);
    if (!v)
        return std::nullopt;
    if (v->is_number_integer()) {
        if (v->is_number_unsigned()) {
            const quint64 u = v->get<quint64>();
            return u <= quint64(std::numeric_limits<qint64>::max()) ? std::optional<qint64>(qint64(u)) : std::nullopt;
        }
        return v->get<qint64>();
    }
    if (!v->is_string())
        return std::nullopt;
    return lessonDecimal(kvjson::toQString(v->get_ref<const std::string&>()).trimmed());
}

qint64 _num(const Json& row, const char* key)
{
    return _numOrNull(row, key).value_or(0);
}

QString lessonTextOf(const Json& row, const char* key)
{
    const Json* v = kvjson::member(row, key);
    if (!v || v->is_null())
        return QString();
    return code_points::cut(kvjson::textForm(*v), lesson_bounds::kMaxTextChars);
}

qint64 slotDateOf(const Json& row)
{
    // A "slot_date" that is present decides even when it is no readable number, which gives 0;
    // "date" is used only when it is missing.
    return kvjson::member(row, "slot_date") ? _num(row, "slot_date") : _num(row, "date");
}

QString slotTimeOf(const Json& row)
{
    const Json* slotTime = kvjson::member(row, "slot_time");
    return slotTime && !slotTime->is_null() ? lessonTextOf(row, "slot_time") : lessonTextOf(row, "time");
}

QString moneyText(std::optional<qint64> amount)
{
    if (!amount)
        return kLessonNone;
    // The magnitude as unsigned, so the smallest 64-bit amount has one too.
    const quint64 magnitude = *amount < 0 ? 0 - quint64(*amount) : quint64(*amount);
    const QString digits = QString::number(magnitude);
    QString text;
    text.reserve(digits.size() + digits.size() / 3 + 2);
    if (*amount < 0)
        text += u'-';
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes where the digits left are a multiple of three: in 1234567 that is before
        // the 2 and the 5, giving 1,234,567. The test on i keeps one from leading 123.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += u',';
        text += digits[i];
    }
    return text + QStringLiteral("円");
}

QString ymdText(std::optional<qint64> date)
{
    if (!date || *date < 1)
        return kLessonNone;
    // Padding keeps the cuts in place for small numbers: 101 becomes 00000101 and shows as
    // 0000-01-01. The calendar is not consulted, so 20250231 shows as 2025-02-31.
    const QString digits = QString::number(*date).rightJustified(8, u'0');
    return digits.left(4) + u'-' + digits.mid(4, 2) + u'-' + digits.mid(6, 2);
}

std::optional<qint64> lessonDayNumber(qint64 date)
{
    // 20240229 splits into 2024, 2 and 29.
    const qint64 year = date / 10000;
    const qint64 month = date / 100 % 100;
    const qint64 day = date % 100;
    // The month has to be checked before the table below is indexed with it.
    if (date < 0 || month < 1 || month > 12 || day < 1)
        return std::nullopt;
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (day > kDays[month - 1] + (month == 2 && leapYear(year) ? 1 : 0))
        return std::nullopt;
    return daysFromCivil(year, month, day);
}

QString lessonDayText(std::optional<qint64> date)
{
    const std::optional<qint64> days = date && *date > 0 ? lessonDayNumber(*date) : std::nullopt;
    if (!days)
        return kLessonNone;
    // 1970-01-01 was a Thursday; the table starts on Monday.
    static const std::array<QString, 7> kWeekdays = {
        QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"), QStringLiteral("木"),
        QStringLiteral("金"), QStringLiteral("土"), QStringLiteral("日"),
    };
    // Day 0 gives 3, Thursday. The remainder of a negative number is negative in C++, so 7 is
    // added and the remainder taken again: day -4 gives -1, then 6, Sunday.
    const qint64 fromMonday = ((*days + 3) % 7 + 7) % 7;
    return QString::number(*date / 100 % 100) + QStringLiteral("月") + QString::number(*date % 100)
        + QStringLiteral("日(") + kWeekdays[std::size_t(fromMonday)] + u')';
}

QString lessonWhenText(const Json& row)
{
    // The space stays even when the time is empty.
    return ymdText(_numOrNull(row, "date")) + u' ' + lessonTextOf(row, "time");
}

bool lessonIsPro(const QString& role)
{
    return role == u"pro";
}

QString lessonWhoText(const QString& name, bool teacher)
{
    return name + (teacher ? QStringLiteral(" 様（指導棋士）") : QStringLiteral(" 様"));
}

QString lessonTodayCountText(qint64 count)
{
    return QString::number(count) + QStringLiteral("名");
}

QString lessonPickedText(const QString& text)
{
    return QStringLiteral("選んでいるもの＝") + text;
}

QString lessonSlotCancelWarn(qint64 count)
{
    return QStringLiteral("すでにお申し込みが") + QString::number(count)
        + QStringLiteral("件あります。それでも取り消しますか？");
}

QString lessonSlotCloseWaitingText(qint64 waiting)
{
    // Both question bodies below take this line, so their wording for no applications stays the
    // same.
    if (waiting < 1)
        return QStringLiteral("お申し込みは、まだ1件も入っておりません。");
    return QStringLiteral("すでにお申し込みの") + QString::number(waiting)
        + QStringLiteral("件は、そのままお打ちいただけます（お知らせは出ません）。");
}

QString lessonSlotCloseAskBody(qint64 waiting)
{
    return QStringList{
        QStringLiteral("この指導枠に、新しいお申し込みは入らなくなります。"),
        lessonSlotCloseWaitingText(waiting),
        QStringLiteral("入室一覧の「定員」「空数」は、この指導枠のぶんが「―」になります。"),
        QStringLiteral("元には戻せません（続けたいときは、あらためて指導枠をお作りください）。"),
    }
        .join(u'\n');
}

QString lessonLogoutAskBody(qint64 count, qint64 waiting)
{
    // `count` is the number of slots that close, `waiting` the number of applications already made
    // to them; swapping the two would still compile.
    return QStringList{
        QStringLiteral("ご退室になりますと、本日の指導枠") + QString::number(count) + QStringLiteral("件の受付を終えます。"),
        lessonSlotCloseWaitingText(waiting),
        QStringLiteral("入室一覧の「定員」「空数」は、その指導枠のぶんが「―」になります。"),
        QStringLiteral("★元には戻せません（もう一度ログインなさっても、受付は戻りません）。"),
    }
        .join(u'\n');
}

QString lessonTelopNotice(qint64 count)
{
    return QStringLiteral("事務局からのお知らせが") + QString::number(count)
        + QStringLiteral("件届いております。［〒対局］をお開きください。");
}

QString lessonNoticeDialogBody(qint64 count)
{
    return QStringLiteral("事務局からのお知らせが") + QString::number(count)
        + QStringLiteral("件届いております。\n［〒対局］をお開きになって、お確かめくださいませ。");
}

}  // namespace lesson_logic_227
