#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// One game record found by the record search, or the record a view returns.
struct KifuEntry {
    QString kind;  // such as "終局案"; the search's row title
    QString side;  // whose record of that kind; "AI" for the AI's judgement
    qint64 room = 0;
    QString when;
    QString black;
    QString white;
    qint64 bRank = 0;
    qint64 wRank = 0;
    qint64 gobansize = 19;
    std::optional<QString> gid;
    QString sgf;
    bool hasSgf = false;
    std::shared_ptr<const Json> kentou;  // a saved study session; null when none
    QString eventTitle;
    QString bRankLabel;
    QString wRankLabel;
    std::optional<qint64> timeType;  // 1 "mochi", 2 "nhk"
    std::optional<qint64> readSeconds;
    std::optional<qint64> thinkTime;
    std::optional<qint64> thinkNumber;
    QString resultReason;
    bool byNoPlan = false;

    static KifuEntry fromJson(const Json& element);

    // The record's time conditions as a match-conditions map, or none.
    std::optional<Json> conds() const;
};

// "kifu_search_result".
struct KifuSearchResult {
    bool ok = false;
    std::optional<QString> error;
    qint64 count = 0;
    QList<KifuEntry> results;

    // None when "results" is there but not a list (or a longer one than a page holds);
    // elements that are not objects are passed over.
    static std::optional<KifuSearchResult> fromJson(const Json& message);
};

// "kifu_view_result".
struct KifuViewResult {
    bool ok = false;
    std::optional<QString> error;
    std::optional<KifuEntry> entry;

    static KifuViewResult fromJson(const Json& message);
};
