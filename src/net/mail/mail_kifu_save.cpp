/*
 * Builds the SGF files of a mail game and writes them to the download folder once the game is
 * finished. One game gives its main record and up to two end figures, all sharing the same names,
 * date, komi and result. KifuSaveOnce remembers by game id what was saved, so later calls for the
 * same game write nothing.
 */
#include "net/mail/mail_kifu_save.h"

#include "engine/kifu_info.h"
#include "engine/kifu_naming.h"
#include "engine/sgf_writer.h"
#include "net/mail/mail_game_core.h"
#include "util/async/clock.h"
#include "util/store/desktop_download.h"
#include "util/store/kifu_save_once.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mail_game_core {

QList<QPair<QString, QString>> buildMailKifuFiles(const MailSnapshot& snapshot, const QDateTime& savedAt,
                                                  int myColour, const QString& myName, const QString& opponentName,
                                                  const QString& roomLabel)
{
    const QString black = myColour == 1 ? myName : opponentName;
    const QString white = myColour == 1 ? opponentName : myName;
    const QString date = savedAt.date().toString(u"yyyy-MM-dd"_s);
    const QString title = KifuInfo::title(roomLabel);
    const Json result = snapshot.result.value_or(Json::object());
    const QString resultValue = SgfWriter::resultSgf(result);
    // The record keeps the komi as the server wrote it (6.5 stays 6.5).
    const Json komi = snapshot.komiExact.is_number() ? snapshot.komiExact : Json(snapshot.komi);
    // Entries with a negative coordinate are not counted as played: 120 entries, two of them with
    // x = -1, give 118. The full history still goes into the record.
    const int played = int(std::count_if(snapshot.history.cbegin(), snapshot.history.cend(),
                                         [](const SgfMove& m) { return m.x >= 0 && m.y >= 0; }));
    const QString info = KifuInfo::block(black, savedAt, komi, played, result, roomLabel, white);

    QList<QPair<QString, QString>> files;
    // The main record must stay first, since _autoSaveKifu marks the game as saved after writing
    // index 0. The naming calls take white before black while the SgfWriter calls start with
    // black; all are strings, so a swap would compile unnoticed.
    files.append({KifuNaming::baseName(white, black, savedAt),
                  SgfWriter::gameSgf(black, date, title, info, komi, snapshot.history, resultValue, snapshot.size,
                                     white)});
    if (!snapshot.endgame)
        return files;
    if (const std::optional<EndFigure>& fig = snapshot.endgame->figWhite)
        files.append({KifuNaming::whiteEndName(white, black, savedAt),
                      SgfWriter::endFigureSgf(black, date, title, *fig, info, komi, resultValue, snapshot.size, white)});
    if (const std::optional<EndFigure>& fig = snapshot.endgame->figBlack)
        files.append({KifuNaming::blackEndName(white, black, savedAt),
                      SgfWriter::endFigureSgf(black, date, title, *fig, info, komi, resultValue, snapshot.size, white)});
    return files;
}

void _autoSaveKifu(const MailSnapshot& snapshot, qint64 gameId, int myColour, const QString& myName,
                   const QString& opponentName, const QString& kind)
{
    // Nothing is written or marked in these cases, so a later call can still save the game.
    if (snapshot.status != u"finished"_s || !desktop_store_3093::desktopDownloadDir() || snapshot.history.isEmpty())
        return;
    const QString key = KifuSaveOnce::mailKey(gameId);
    if (KifuSaveOnce::saved(key))
        return;
    // The time is read once, so all files of the game carry the same moment in their names and
    // contents.
    const QList<QPair<QString, QString>> files = buildMailKifuFiles(
        snapshot, Clock::current().now(), myColour, myName, opponentName, mailRoomCenterLabel(kind));
    for (qsizetype i = 0; i < files.size(); ++i) {
        // The first failed write ends the loop. If it is the main record, the game stays unmarked.
        if (!desktop_store_3093::desktopWriteDownload(files.at(i).first + u".sgf"_s, files.at(i).second))
            return;
        // Marked only now: a record that never reached the disk is tried again.
        if (i == 0)
            KifuSaveOnce::mark(key);
    }
}

}  // namespace mail_game_core
