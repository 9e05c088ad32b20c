#pragma once

#include <QString>

// Sentences of the correspondence games.
class MailMsg {
public:
    MailMsg() = delete;

    // The login screen's note when the mail room was left towards a room that is entered
    // from the login screen: "「<room>」へは、この画面で対局室を選んで入室してください".
    static QString loginPickRoomNote(const QString& room);
    // The heading of one part of a conditions text: "【" + name + "】".
    static QString condsPanel(const QString& name);
};
