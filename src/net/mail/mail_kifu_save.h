#pragma once

#include "net/mail/mail_snapshot.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

// A finished correspondence game saved once into the download folder: its record and the
// end-of-game figures of white and black that the negotiation left.
namespace mail_game_core {

// (base name, SGF text) of the record, then white's figure and black's when the endgame
// record has them; names carry white's name first and the time of saving.
QList<QPair<QString, QString>> buildMailKifuFiles(const MailSnapshot& snapshot, const QDateTime& savedAt,
                                                  int myColour, const QString& myName, const QString& opponentName,
                                                  const QString& roomLabel);
// Saves the finished game unless it was saved before (by any board, in any run). The game
// counts as saved once its record is on the disk; a write that fails leaves it to the
// next reload. Nothing is shown either way.
void _autoSaveKifu(const MailSnapshot& snapshot, qint64 gameId, int myColour, const QString& myName,
                   const QString& opponentName, const QString& kind);

}  // namespace mail_game_core
