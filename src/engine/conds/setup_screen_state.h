#pragma once

#include "engine/conds/board_conds_cfg.h"
#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

// What the match-conditions setup screen holds and how it reads a conditions map into
// itself and builds one back. The screen shows this state and changes it through the
// operations below; the records of the three board sizes are changed in place.
class SetupScreenState {
public:
    // Sizes from the rank's order, then the map read in (the map is not kept).
    SetupScreenState(const Json& initialConds, QString roomName, std::optional<int> rankNumber,
                     std::optional<QString> mailKind);

    QString roomName() const { return _roomName; }
    std::optional<int> rankNumber() const { return _rankNumber; }
    std::optional<QString> mailKind() const { return _mailKind; }

    // The room, from what the screen was given.
    bool _isMailRoom() const;      // a kind is given, or the room's name holds "メール"
    bool _isFreeMailRoom() const;  // kind "free"; without a kind, a mail room named "自由…"
    bool _isRankingMail() const;   // kind "ranking": the absences are fixed at 1 day
    bool _mailByo() const;         // the correspondence byo-yomi defaults apply
    // A rated room: the handicap shows and counts as regular, all-even as off.
    bool _isOfficial() const;
    int _absentDef() const;
    int _absentMaxDef() const;
    QList<qint64> _absentDays() const;
    int _defaultMaxGames() const;
    // The all-even choice is open: not official, and a free handicap is chosen.
    bool _allEvenOn348() const;

    // The record of a board size (19 for anything but 13 and 9).
    BoardCondsCfg& cfgOf(int size);
    const BoardCondsCfg& cfgOf(int size) const;
    // The defaults of a board size in this room, made afresh.
    BoardCondsCfg boardDefault(int size) const;

    void _loadFrom(const Json& conds);
    // A new conditions map of the state, repaired.
    Json _buildConds() const;
    // The visible tab back to its defaults (初期設定).
    void _resetCurrentTab();
    // Each absence range widened to enclose its value.
    void _fixAbsent();
    // Every absence 1 day.
    void _forceRankingAbsent();

    // The basic tab's items: their couplings and their resets (※).
    void chooseAbsentPlay(qint64 days);
    void chooseAbsentEg(qint64 days);
    void setStoneFixed(bool on);
    void setStoneFree(bool on);
    void resetSizes();
    void resetAbsentPlay();
    void resetAbsentEg();
    void resetLimit();
    void resetTime();
    void resetHandicap();
    void resetInterval();

    int tab = 0;  // 0 basic, 1 nineteen lines, 2 thirteen, 3 nine
    int sizeFirst = 19;
    int sizeSecond = 13;
    int sizeThird = 9;
    int timeChoice = 0;   // 0 main time designated, 1 NHK designated, 2 main time preferred, 3 NHK preferred
    int limitChoice = 1;  // 0 unlimited designated, 1 limited designated, 2 unlimited preferred, 3 limited preferred
    qint64 maxGames = 1;
    int handiChoice = 0;  // 0 regular designated, 1 free designated, 2 regular preferred, 3 free preferred
    bool allEven = false;
    double allEvenKomi = 6.0;
    bool stoneFixed = false;
    bool stoneFree = false;
    qint64 interval = 0;
    qint64 absentPlay = 3;
    qint64 absentPlayMin = 1;
    qint64 absentPlayMax = 5;
    qint64 absentEg = 3;
    qint64 absentEgMin = 1;
    qint64 absentEgMax = 5;
    BoardCondsCfg cfg19 = BoardCondsCfg::def19();
    BoardCondsCfg cfg13 = BoardCondsCfg::def19();
    BoardCondsCfg cfg9 = BoardCondsCfg::def9();

private:
    QString _roomName;
    std::optional<int> _rankNumber;
    std::optional<QString> _mailKind;
};
