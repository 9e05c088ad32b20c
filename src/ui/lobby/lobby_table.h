#pragma once

#include "net/room_lobby/lobby_rows.h"

#include <QWidget>

class LobbyTableModel;
class QListView;

// One of the lobby's lists: a row of column headers over a scrolling list of rows drawn
// cell by cell, each cell expanded by its column's flex weight. Rows are painted, not
// built: a list of thousands costs only the rows in sight, whose cells are made as they
// are drawn. The scroll bar is always shown,
// and the header leaves its width free so that header and row cells line up.
class LobbyTable : public QWidget {
    Q_OBJECT
public:
    explicit LobbyTable(QWidget* parent = nullptr);

    void setColumns(const room_lobby_screen::LobbyColumns& columns);
    const room_lobby_screen::LobbyColumns& columns() const { return _columns; }
    // The column headers' background.
    void setHeaderColour(quint32 argb);

    LobbyTableModel* model() const { return _model; }
    QListView* view() const { return _view; }
    // Where the row with that key is drawn in the view's viewport (empty when none).
    QRect rowRect(const QString& key) const;

    static constexpr int kRowHeight = 24;

signals:
    // A tap on the row with that key.
    void tapped(const QString& key);

private:
    class Header;
    class Delegate;

    room_lobby_screen::LobbyColumns _columns;
    LobbyTableModel* _model;
    QListView* _view;
    Header* _header;
};
