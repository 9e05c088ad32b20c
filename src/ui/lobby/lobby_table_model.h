#pragma once

#include "net/room_lobby/lobby_rows.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

// The rows of one of the lobby's lists. A new list of rows is laid over the held one by
// key: rows that left are removed, new ones inserted where they belong, and only rows
// whose content changed are reported changed. A view keeps its scroll position and its
// untouched rows through an update; the list is reset only when rows changed places.
class LobbyTableModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const room_lobby_screen::LobbyRow& row(int index) const { return _rows.at(index); }
    const QList<room_lobby_screen::LobbyRow>& rows() const { return _rows; }
    // The index of the row with that key, -1 when none has it.
    int indexOf(const QString& key) const;

    // Lays the rows over the held ones (keys are unique; a later duplicate is dropped).
    void apply(QList<room_lobby_screen::LobbyRow> rows);

private:
    void removeLeft(const QHash<QString, int>& next);
    void insertNew(const QList<room_lobby_screen::LobbyRow>& rows);
    void reportChanged(const QList<room_lobby_screen::LobbyRow>& rows);
    void reindex();

    QList<room_lobby_screen::LobbyRow> _rows;
    QHash<QString, int> _index;  // key → row
};
