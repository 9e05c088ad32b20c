#pragma once

#include "engine/sgf_reader.h"
#include "util/json/json_fwd.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

struct EndFigure;

// The one writer of every SGF record the program saves (FF[4], UTF-8). Texts that are
// null or empty are left out; komi and margins keep their written number form.
class SgfWriter {
public:
    SgfWriter() = delete;

    // "(;GM[1]FF[4]CA[UTF-8]AP[KorVaneGo]SZ[..]KM[..]" then EV, GN, PB, PW, DT, RE; the
    // record stays open. GN is the game name, else the event.
    static QString header(int size, const Json& komi, const QString& black, const QString& white,
                          const QString& date, const QString& event, const QString& result,
                          const QString& gameName = {});

    static QString gameSgf(const QString& black, const QString& date, const QString& event,
                           const QString& info, const Json& komi, const QList<SgfMove>& moves,
                           const QString& result, int size, const QString& white,
                           const std::optional<QList<int>>& setupBoard = std::nullopt);

    static QString positionSgf(const QString& black, const QList<int>& board, const QString& date,
                               const Json& komi, const QString& result, int size,
                               const QString& white, const QString& comment = {},
                               const QString& event = {}, const QString& info = {},
                               const QMap<QString, QList<int>>& marks = {});

    static QString endFigureSgf(const QString& black, const QString& date, const QString& event,
                                const EndFigure& figure, const QString& info, const Json& komi,
                                const QString& result, int size, const QString& white);

    // Marks ("MA", "SQ", "TR", "CR") and labels as properties; a point is written once,
    // under its label or else its first kind.
    static QString marksSgf(const QMap<int, QString>& labels,
                            const QMap<QString, QList<int>>& marks, int size);

    // The RE value of a result record {"reason", "winner", "margin", "by_no_plan"}.
    static QString resultSgf(const Json& result);

    static QString coord(int x, int y);

    // Backslash, "]" and ":" escaped, for values that may be read as composed ones.
    static QString _escapeSimple(const QString& text);

private:
    static QString _propList(const QStringList& values);
    static std::pair<QStringList, QStringList> _setupFromBoard(const QList<int>& board, int size);
};
