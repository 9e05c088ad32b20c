#pragma once

#include "util/json/json_fwd.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The Japanese texts of a record: title line, player lines with the handicap mark, komi,
// the date in the Japanese era and the result in words. `block` is the information text
// every saved record carries in its root comment.
class KifuInfo {
public:
    KifuInfo() = delete;

    static QString title(const QString& label);
    static QString block(const QString& black, const std::optional<QDateTime>& date,
                         const Json& komi, int moveCount, const Json& result,
                         const QString& label, const QString& white, int handicap = 0);
    static QStringList playerLines(const QString& black, int handicap, const QString& white);
    static QString senMark(int handicap);
    static QString komiLine(double komi);
    static QString moku(double number);
    static QString dateLine(const QDate& date);
    static QString wareki(const QDate& date);
    static QString resultLine(int moveCount, const Json& result);
    // The result record {"reason", "winner", "margin", "by_no_plan"} in words; null reads
    // as an empty record.
    static QString resultText(const Json& result);

private:
    static QString _kanji(int n);
};
