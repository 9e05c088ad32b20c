/*
 * Turns a saved map of game conditions into readable lines and splits such a text into coloured
 * spans. myCondsText writes the heading, the general lines and then a block for each board size
 * present, reading members through the small helpers above it, which put defaults in place of
 * missing values. msgViewSpans works on the finished text alone and finds headings and labels by
 * their characters, so the 【 and ： marks written here also steer the colours. Neither function
 * changes the map or keeps state.
 */
#include "messages/mail_conds_text.h"

#include "engine/conds/conds_numbers.h"
#include "messages/mail_msg.h"
#include "util/json/json.h"
#include "util/text/num_read.h"

#include <QStringList>

#include <cmath>

namespace {

// A value of the map read as an integer, 0 (or `fallback`) when missing or unreadable.
qint64 condsInt(const Json& map, const char* key, qint64 fallback = 0)
{
    const Json* v = kvjson::member(map, key);
    return v ? mail_room_screen::_mci(*v, fallback) : fallback;
}

// A missing member therefore shows as 0, not as a gap in the line.
QString condsNum(const Json& map, const char* key)
{
    return QString::number(condsInt(map, key));
}

QString condsText(const Json& map, const char* key, const QString& fallback)
{
    return kvjson::stringOr(map, key, fallback);
}

// Seconds shown in minutes, halves away from zero.
QString condsMinutes(const Json& map, const char* key)
{
    // Dividing as a double keeps the fraction for rounding: 90 seconds give 2 minutes and 80 give
    // 1, where integer division would give 1 for both.
    return QString::number(qint64(std::round(double(condsInt(map, key)) / 60.0)));
}

QString condsSizesLine(const Json& conds)
{
    // Entries that are not numbers or cannot be read as integers are passed over, and the later
    // ones move up a rank.
    QList<qint64> sizes;
    if (const Json* list = kvjson::member(conds, "size_priority"); list && list->is_array())
        for (const Json& entry : *list)
            if (entry.is_number())
                if (const std::optional<qint64> size = num_read::asIntOrNull(entry))
                    sizes.append(*size);
    // Without a usable priority list the single "size" member becomes the first priority, or 19
    // when that is missing too.
    if (sizes.isEmpty())
        sizes.append(condsInt(conds, "size", 19));
    static const QStringList ranks{QStringLiteral("第１優先"), QStringLiteral("第２優先"), QStringLiteral("第３優先")};
    QStringList shown;
    // The bound of 3 matches the ranks list; a longer priority list would otherwise index past its
    // end.
    for (qsizetype i = 0; i < sizes.size() && i < 3; ++i)
        shown << ranks.at(i) + u' ' + QString::number(sizes.at(i)) + QStringLiteral("路盤");
    // Needs three sizes read: 19, 19, 19 adds the note, while 19, 19 alone or 19, 19, 13 does not.
    const bool absolute = sizes.size() >= 3 && sizes.at(0) == sizes.at(1) && sizes.at(1) == sizes.at(2);
    return QStringLiteral("碁盤サイズ：") + shown.join(QStringLiteral("／"))
        + (absolute ? QStringLiteral("　※第１～第３優先が同じ場合は絶対条件になります") : QString());
}

// Only the exact word "prefer" gives 優先する; a missing member or another word reads as 指定する.
QString condsMode(const Json& conds, const char* key)
{
    return condsText(conds, key, QString()) == QLatin1String("prefer") ? QStringLiteral("優先する")
                                                                      : QStringLiteral("指定する");
}

QString condsTimeLine(const Json& conds)
{
    // A missing or unknown method is shown as 持時間方式, since only the other two names are tested.
    const QString method = condsText(conds, "time_method", QStringLiteral("mochi"));
    const QString name = method == QLatin1String("unlimited") ? QStringLiteral("時間無制限")
        : method == QLatin1String("nhk")                      ? QStringLiteral("NHK方式")
                                                              : QStringLiteral("持時間方式");
    return QStringLiteral("対局時間：") + name + QStringLiteral(" を") + condsMode(conds, "time_mode");
}

QString condsAllEvenKomi(const Json& conds)
{
    const Json* v = kvjson::member(conds, "all_even_komi");
    // 6.5 counts as 7 however it comes.
    const bool half = v && (kvjson::textForm(*v) == QLatin1String("6.5") || std::round(num_read::asDoubleOr(*v, 6)) >= 7);
    // A missing or unreadable value gives the 6-point komi, and so does 6.4, which rounds to 6; 7
    // and above give the half-point one.
    return half ? QStringLiteral("黒6目半込み出し") : QStringLiteral("黒6目込み出し");
}

// The wish is shown as どちらでも可 unless it is one of the two words tested, so an unknown mode reads
// as no restriction.
QString condsStonesLine(const Json& conds)
{
    const QString mode = condsText(conds, "stone_mode", QStringLiteral("any"));
    const QString placement = mode == QLatin1String("fixed") ? QStringLiteral("定型置石を指定")
        : mode == QLatin1String("free")                      ? QStringLiteral("自由置石を指定")
                                                             : QStringLiteral("どちらでも可");
    return QStringLiteral("置碁の置石方法：") + placement;
}

// The heading and three lines of one board size's map.
QStringList condsBoardLines(const QString& heading, const Json& b)
{
    // The empty first entry becomes a blank line once the lines are joined, which sets each
    // board's block apart from the text before it.
    QStringList lines{QString(), MailMsg::condsPanel(heading)};
    lines << QStringLiteral("　対戦範囲：") + condsNum(b, "range_min") + QStringLiteral("〜") + condsNum(b, "range")
            + QStringLiteral("階級差／ハンデ 置石上限希望数 ") + condsNum(b, "handi_desired") + QStringLiteral("子")
            + mail_room_screen::_mcAllow(condsNum(b, "handi_min"), condsNum(b, "handi_max"), QStringLiteral("子"));
    // Only the main time is converted to minutes; its limits must go through the same conversion
    // to agree with the wished value. The other times stay in seconds.
    lines << QStringLiteral("　持時間方式：希望持ち時間 ") + condsMinutes(b, "main_time") + QStringLiteral("分")
            + mail_room_screen::_mcAllow(condsMinutes(b, "main_time_min"), condsMinutes(b, "main_time_max"), QStringLiteral("分"))
            + QStringLiteral("／希望秒読み時間 ") + condsNum(b, "byoyomi") + QStringLiteral("秒")
            + mail_room_screen::_mcAllow(condsNum(b, "byoyomi_min"), condsNum(b, "byoyomi_max"), QStringLiteral("秒"))
            + QStringLiteral("／希望考慮回数 ") + condsNum(b, "byoyomi_periods") + QStringLiteral("回")
            + mail_room_screen::_mcAllow(condsNum(b, "byoyomi_periods_min"), condsNum(b, "byoyomi_periods_max"), QStringLiteral("回"));
    lines << QStringLiteral("　NHK方式：希望秒読み時間 ") + condsNum(b, "nhk_byoyomi") + QStringLiteral("秒")
            + mail_room_screen::_mcAllow(condsNum(b, "nhk_byoyomi_min"), condsNum(b, "nhk_byoyomi_max"), QStringLiteral("秒"))
            + QStringLiteral("／希望考慮時間 ") + condsNum(b, "think_time") + QStringLiteral("秒")
            + mail_room_screen::_mcAllow(condsNum(b, "think_time_min"), condsNum(b, "think_time_max"), QStringLiteral("秒"))
            + QStringLiteral("／希望考慮回数 ") + condsNum(b, "think_number") + QStringLiteral("回")
            + mail_room_screen::_mcAllow(condsNum(b, "think_number_min"), condsNum(b, "think_number_max"), QStringLiteral("回"));
    return lines;
}

}  // namespace

namespace mail_room_screen {

// Whatever conds_numbers::rounded gives no result for becomes the fallback, so callers get a
// number without checking the value's type.
qint64 _mci(const Json& value, qint64 fallback)
{
    return conds_numbers::rounded(value).value_or(fallback);
}

// The limits are inserted as text in the order given, without a check that lowest is the smaller;
// unit follows the second one only.
QString _mcAllow(const QString& lowest, const QString& highest, const QString& unit)
{
    return QStringLiteral("（許容 ") + lowest + QStringLiteral("〜") + highest + unit + QStringLiteral("）");
}

QString myCondsText(const QString& label, const Json& conds)
{
    QStringList lines{MailMsg::condsPanel(QStringLiteral("対局の基本条件")) + QStringLiteral("　") + label};
    // An empty object is treated like no object at all; otherwise the defaults would appear as if
    // the member had chosen them.
    if (!conds.is_object() || conds.empty()) {
        lines << QStringLiteral("（まだ［条件］を保存していません＝［対局申込］を押すと、初期値の入った条件の画面が開きます）");
        return lines.join(u'\n');
    }
    lines << condsSizesLine(conds) << condsTimeLine(conds);
    // Any mode but "regular" is shown as 自由ハンデ, "all_even" included, which then adds its komi line
    // below.
    const QString handicapMode = condsText(conds, "handicap_mode", QStringLiteral("regular"));
    lines << QStringLiteral("自由ハンデの可否：")
            + (handicapMode == QLatin1String("regular") ? QStringLiteral("正規ハンデ") : QStringLiteral("自由ハンデ"))
            + QStringLiteral(" を") + condsMode(conds, "handicap_pref");
    if (handicapMode == QLatin1String("all_even"))
        lines << QStringLiteral("　自由ハンデを全互先にする：有り（コミ ") + condsAllEvenKomi(conds) + QStringLiteral("）");
    lines << condsStonesLine(conds);
    lines << QStringLiteral("同一対戦間隔数：") + condsNum(conds, "interval") + QStringLiteral("局");
    // The presence of "absent_play" decides for both lines; if it is there and "absent_eg" is not,
    // the second line shows 0 days.
    if (kvjson::member(conds, "absent_play")) {
        lines << QStringLiteral("対局中の不在（棄権負け）：") + condsNum(conds, "absent_play") + QStringLiteral("日")
                + mail_room_screen::_mcAllow(condsNum(conds, "absent_play_min"), condsNum(conds, "absent_play_max"), QStringLiteral("日"));
        lines << QStringLiteral("終局処理（棄権負け）：") + condsNum(conds, "absent_eg") + QStringLiteral("日")
                + mail_room_screen::_mcAllow(condsNum(conds, "absent_eg_min"), condsNum(conds, "absent_eg_max"), QStringLiteral("日"));
    }
    static const std::pair<const char*, const char*> boards[] = {
        {"b19", "１９路盤の条件"}, {"b13", "１３路盤の条件"}, {"b9", "９路盤の条件"}};
    // The blocks follow this table's order, not the map's, and a size whose member is missing or
    // not an object gets no block.
    for (const auto& [key, heading] : boards)
        if (const Json* b = kvjson::member(conds, key); b && b->is_object())
            lines << condsBoardLines(QString::fromUtf8(heading), *b);
    QString text = lines.join(u'\n');
    // A loop, since several breaks can stand at the end when the last lines are empty.
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

// The spans joined in order give back the text unchanged, line breaks included, so a view can
// append them one after another. An empty text gives one empty span when unstyled and no span when
// styled.
QList<CondsSpan> msgViewSpans(const QString& text, bool styled)
{
    if (!styled)
        return {{text, std::nullopt}};
    QList<CondsSpan> spans;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype brk = text.indexOf(u'\n', from);
        // The break belongs to the line before it, and a last line without one runs to the end of
        // the text.
        const qsizetype end = brk < 0 ? text.size() : brk + 1;
        const QString line = text.mid(from, end - from);
        // Moved on before the branches: the continue statements below would otherwise meet the
        // same line again without end.
        from = end;
        // Only a mark in the first position makes a heading; a line indented with a blank is
        // treated as an ordinary one.
        if (line.startsWith(u'【')) {
            spans.append({line, kCondsHeadingRed});
            continue;
        }
        // The first full-width colon ends the label; later ones stay in the plain part, and an
        // ASCII colon does not count.
        const qsizetype colon = line.indexOf(u'：');
        if (colon < 0) {
            spans.append({line, std::nullopt});
            continue;
        }
        spans.append({line.left(colon + 1), kCondsLabelBlue});
        // A：B with a break gives A： in blue and B with its break uncoloured. If the text ends
        // right at the colon, nothing follows and no empty span is added.
        if (colon + 1 < line.size())
            spans.append({line.mid(colon + 1), std::nullopt});
    }
    return spans;
}

}  // namespace mail_room_screen
