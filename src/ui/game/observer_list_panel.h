#pragma once

#include "net/game/player_info.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class GameChatDesignation;
class QLabel;
class QListView;
class QPushButton;
class QStandardItemModel;

// The "一覧" tab of the game room: the game's observers in a table sorted by name or rank
// (a tap on a header sorts, a second tap on the same one turns the order round), and,
// where the member may designate, the partners of designated chat picked by a tap on
// their rows. The list scrolls by itself inside the tab's fixed frame.
class ObserverListPanel : public QWidget {
    Q_OBJECT
public:
    ObserverListPanel(GameChatDesignation& designation, QWidget* parent = nullptr);

    // The observers of the last state and whether rows may be picked now.
    void showObservers(const QList<PlayerInfo>& observers, bool canDesignate);
    // Shows the picked names anew (after the chat changed them).
    void showDesignation();

    int sortColumn() const { return _sortColumn; }
    bool sortAscending() const { return _sortAscending; }
    // A tap on a header cell (0 公開名, 1 段級位).
    void tapHeader(int column);
    // A tap on a row of the list as shown.
    void tapRow(int row);
    // The rows as shown: name and rank.
    QStringList shownNames() const;
    QString headerText(int column) const;
    QLabel* designatedBar() const { return _barText; }
    QWidget* designatedRow() const { return _bar; }
    QPushButton* releaseButton() const { return _release; }
    QListView* view() const { return _view; }

signals:
    // The picked partners or the choice of designated chat changed.
    void designationChanged();

private:
    void _showHeaders();
    void _showRows();

    GameChatDesignation& _designation;
    QList<PlayerInfo> _observers;
    QList<PlayerInfo> _sorted;
    bool _canDesignate = false;
    int _sortColumn = 0;
    bool _sortAscending = true;

    QPushButton* _nameHeader;
    QPushButton* _rankHeader;
    QWidget* _bar;
    QLabel* _barText;
    QPushButton* _release;
    QListView* _view;
    QStandardItemModel* _model;
};
