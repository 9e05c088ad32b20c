#pragma once

#include <QString>

// The sentences of the AI board. A colour is "B" or "W"; "W" reads 白, anything else 黒.
class AiMsg {
public:
    AiMsg() = delete;

    // The window title, with the game's title when there is one.
    static QString title(const QString& title);
    static QString moveNo(int move);
    // The move played, by the colour named.
    static QString actual(const QString& colorName);
    static QString fromSide(const QString& color);
    static QString replyTitle(const QString& color);
    static QString graphSide(const QString& color);
    // Where a question is asked: the game's position (line < 0) or a step of a line.
    static QString qLine(int move, int line, int step);
    // The confirmation before an order: paid, free of charge and joint. A free mode's
    // confirmation leaves out the sentence on taking the fee from the card.
    static QString confirmBody(const QString& modeLine, const QString& jobName, const QString& waitText);
    static QString confirmBodyFree(const QString& modeLine, const QString& jobName, const QString& waitText);
    static QString confirmBodyPro(const QString& modeLine, const QString& jobName, const QString& waitText);
};
