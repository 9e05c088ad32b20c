#pragma once

#include <QString>

// Texts of the match-conditions setup screen.
class SetupMsg {
public:
    // "19路盤", "13路盤", "9路盤": a board size as the size choices show it.
    static QString boardName(int n);
};
