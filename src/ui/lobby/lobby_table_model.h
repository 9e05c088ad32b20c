#pragma once

#include "net/lobby/lobby_list_origin.h"
#include "ui/lobby/lobby_table_rows.h"

#include <QAbstractListModel>
#include <QList>

#include <memory>
#include <vector>

// The rows of one of the lobby's lists, held as the records they show (see
// LobbyTableRows): a row's cells are made when it is drawn or asked for, never for the
// thousands out of sight. A new list is laid over the held one in one pass from the top:
// each run of rows that left is removed, each run of new ones inserted where it belongs,
// and only rows whose content changed are reported changed. A view keeps its scroll
// position and its untouched rows through an update; the list is reset only when rows
// changed places. Keys are unique: a later record with an earlier one's key is dropped,
// with the one exception below.
//
// The link names each list it reads and says where each record stood in the list it read
// before, when it took the record over as it stood. When the model holds that list, those
// records are neither looked up nor compared: only the records read anew are paired, by
// id, with the rows that did not stay. Such a record is not also looked for among the
// records taken over, which would read every record's id: a list that repeats a member
// once as it stood and once anew shows the member twice, for as long as lists repeat it.
class LobbyTableModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The row as drawn, made now.
    room_lobby_screen::LobbyRow row(int index) const;
    QString key(int index) const;
    // Every row, made now: for checks, not for drawing.
    QList<room_lobby_screen::LobbyRow> rows() const;
    // The index of the row with that key, -1 when none has it.
    int indexOf(const QString& key) const;

    // Lays rows given whole over the held ones.
    void apply(const QList<room_lobby_screen::LobbyRow>& rows);
    // Lays the list over the held one, with what the link said of it.
    void apply(std::shared_ptr<const LobbyTableRows> list, const LobbyListOrigin& origin = {});

private:
    // A list and which of its records are rows, up to `count` of them.
    struct Shown {
        std::shared_ptr<const LobbyTableRows> list;
        std::vector<qsizetype> records;  // row → record; empty when every record is a row
        qsizetype count = 0;
        qsizetype record(qsizetype row) const { return records.empty() ? row : records[std::size_t(row)]; }
    };
    // Where the rows of an update come from.
    struct Laying {
        std::vector<qsizetype> records;  // as Shown::records
        std::vector<qsizetype> from;     // per row: its row in the held list, -1 when it came
        std::vector<bool> vouched;       // per row: the link took its record over as it stood
        bool inOrder = true;
    };

    bool layByPlaces(const LobbyTableRows& list, const LobbyListOrigin& origin, Laying& laying) const;
    void layByIds(const LobbyTableRows& list, Laying& laying) const;
    static void settle(Laying& laying);
    void startOver(std::shared_ptr<const LobbyTableRows> list, std::vector<qsizetype> records);
    void merge(std::shared_ptr<const LobbyTableRows> list, const Laying& laying);
    bool sameRow(const LobbyTableRows& list, qsizetype record, qsizetype heldRow, bool vouched) const;
    void reportChanged(const QList<int>& changed);
    // The list and record of a row as the view reads it now.
    std::pair<const LobbyTableRows*, qsizetype> at(int row) const;

    Shown _shown;
    // While an update merges, the rows are those laid so far (_shown) followed by the held
    // rows from _oldAt on, so that the view reads the list as each change leaves it.
    Shown _old;
    qsizetype _oldAt = 0;
    quint64 _serial = 0;  // the link's name of the held list; 0 when none
};
