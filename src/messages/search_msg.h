#pragma once

#include <QString>

// The texts of the record search.
class SearchMsg {
public:
    SearchMsg() = delete;

    // "検索結果：" + count + "件".
    static QString resultCount(qint64 count);
    // A row's title: "AI の判定図" for the AI's side; else the kind with its side in
    // brackets when there is one; else the kind alone.
    static QString entryTitle(const QString& kind, const QString& side);
};
