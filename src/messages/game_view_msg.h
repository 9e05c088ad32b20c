#pragma once

#include <QString>
#include <QStringList>

// Texts of the game screens' panels.
class GameViewMsg {
public:
    GameViewMsg() = delete;

    // The partners of designated chat: "指定チャット：" and the names joined by "、".
    static QString designated(const QStringList& names);
};
