#pragma once

#include "net/room_lobby/lobby_rows.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <vector>

// The rows of one of the lobby's lists. A new list of rows is laid over the held one by
// key, in one pass from the top: each run of rows that left is removed, each run of new
// ones inserted where it belongs, and only rows whose content changed are reported
// changed, so an update costs the length of the list however many runs changed. A row
// that stays unchanged keeps the held copy, so laying a list that is mostly the same
// copies only what changed. A view
// keeps its scroll position and its untouched rows through an update; the list is reset
// only when rows changed places.
//
// A source that keeps rows from one list to the next (a cache of rows) can also say where
// each row stood in the list it gave before and whether it made the row again: when the
// model holds that list, rows that stay are neither looked up by key nor compared.
struct LobbyLaidRows {
    QList<const room_lobby_screen::LobbyRow*> rows;
    std::vector<qsizetype> from;  // per row: its place in the list named by `basis`, -1 when new
    std::vector<bool> remade;     // per row: made again since that list
    const void* source = nullptr;
    quint64 basis = 0;  // the source's list the places refer to; 0 when none
    quint64 laid = 0;   // this list, for the next; 0 when it cannot serve as a basis
};

class LobbyTableModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const room_lobby_screen::LobbyRow& row(int index) const;
    const QList<room_lobby_screen::LobbyRow>& rows() const { return _rows; }
    // The index of the row with that key, -1 when none has it.
    int indexOf(const QString& key) const;

    // Lays the rows over the held ones (keys are unique; a later duplicate is dropped).
    void apply(const QList<room_lobby_screen::LobbyRow>& rows);
    // The same for rows held elsewhere (as a cache of rows does), which must live until
    // it returns: only the rows that came or changed are copied.
    void apply(const QList<const room_lobby_screen::LobbyRow*>& rows);
    // The same, with what the source knows of the rows (see LobbyLaidRows).
    void apply(const LobbyLaidRows& laid);

private:
    void layOver(const QList<const room_lobby_screen::LobbyRow*>& given);
    void startOver(const QList<const room_lobby_screen::LobbyRow*>& rows);
    void merge(const QList<const room_lobby_screen::LobbyRow*>& rows, const std::vector<qsizetype>& from,
               const std::vector<bool>& stays, const std::vector<bool>* remade = nullptr);
    void reportChanged(const QList<int>& changed);
    void reindex();
    int takeSlot(const QString& key);

    QList<room_lobby_screen::LobbyRow> _rows;
    // Each held key has a slot for as long as its row is held, and the slot its row's
    // place: a row that only moves up or down is told its new place in an array, so an
    // update hashes only the keys that came, left or broke a run.
    QHash<QString, int> _slotOf;   // key → slot
    std::vector<int> _slotAt;      // row → slot
    std::vector<int> _rowOfSlot;   // slot → row, -1 when free
    std::vector<int> _freeSlots;
    // While an update merges, the rows are those laid so far followed by the held rows
    // from _oldAt on, so that the view reads the list as each change leaves it.
    QList<room_lobby_screen::LobbyRow> _old;
    qsizetype _oldAt = 0;
    // The source's list the held rows are, if they are one.
    const void* _laidBy = nullptr;
    quint64 _laid = 0;
};
