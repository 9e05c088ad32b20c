#pragma once

#include <QString>
#include <QWidget>

class LobbyTable;
class QLabel;

// The white card of the lobby's games and roster panels: a header bar over a list.
class LobbyListPanel : public QWidget {
    Q_OBJECT
public:
    explicit LobbyListPanel(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // The header bar's colour and the column headers' colour.
    void setColours(quint32 header, quint32 columnHeader);

    LobbyTable* table() const { return _table; }
    QLabel* header() const { return _header; }

private:
    QLabel* _header;
    LobbyTable* _table;
};
