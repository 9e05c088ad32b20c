#pragma once

#include <QString>

// Sentences of the correspondence screens: fixed phrases joined with their arguments as
// they are, numbers in plain decimal.
class MailMsg {
public:
    MailMsg() = delete;

    // The mail room's send queue and compose area. An empty title shows as "(無題)"; an
    // empty opponent leaves a move's or pass's label at the game number.
    static QString queueMailLabel(const QString& to, const QString& title);
    static QString queueMoveLabel(qint64 gameId, const QString& opponent);
    static QString queuePassLabel(qint64 gameId, const QString& opponent);
    static QString queueEndgameLabel(qint64 gameId, const QString& opponent);
    // A count of anticipation lines of 0 or below reads as none.
    static QString draftViewAntNote(qint64 lines);
    static QString composeGameNote(qint64 gameId);
    static QString backSavedNote(qint64 lines);

    // Refreshing, sending and leaving the mail room.
    static QString queueRestored(qint64 n);
    static QString queueDroppedFinished(qint64 n);
    static QString sendCount(qint64 i, qint64 n);
    static QString leaveWithQueue(qint64 n);
    // `m` of the `n` unsent items belong to games whose clocks run.
    static QString leaveWithRunning(qint64 n, qint64 m);

    // Conditions, designated games and applications.
    // The heading of one part of a conditions text: "【" + name + "】".
    static QString condsPanel(const QString& name);
    static QString designateApplied(const QString& name);
    static QString designateMatched(const QString& name);
    static QString designateChanged(const QString& name);
    static QString seekWaitingCount(qint64 n);
    static QString seekMatchedCount(qint64 made, qint64 left);
    static QString seekBelowOngoing(qint64 applied, qint64 ongoing);
    static QString applyCurrentGames(qint64 n);

    // The correspondence game board and viewer; `left` is a time the board has worded.
    static QString anticipationDup(qint64 slot);
    static QString anticipationDupLastMove(qint64 slot);
    static QString antAttachedNote(qint64 n);
    static QString antAttachedPassNote(qint64 n);
    static QString lineDropNote(const QString& left);
    static QString egRemainNote(const QString& left);
    static QString gameTimeLimited(qint64 seconds);

    // The login screen's note when the mail room was left towards a room that is entered
    // from the login screen: "「<room>」へは、この画面で対局室を選んで入室してください".
    static QString loginPickRoomNote(const QString& room);
};
