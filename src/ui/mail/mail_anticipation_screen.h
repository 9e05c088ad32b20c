#pragma once

#include "net/mail/mail_snapshot.h"
#include "ui/frame/kv_page.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <variant>

class MailAnticipationClient;
class MailPlainBoard;
class QLabel;
class QWidget;

// What the mail room hands the viewer: its client (borrowed), the game, the member's seat
// (1 without one), both names, and the room's kids and read-only flags, which change
// nothing here.
struct MailAnticipationArgs {
    MailAnticipationClient* client = nullptr;
    qint64 gameId = 0;
    int colour = 1;
    QString ownName;
    QString opponentName;
    bool kids = false;
    bool readOnly = true;
};

// The read-only viewer of one correspondence game (棋譜再現): the board, the game's time
// settings and both players with their ranks, komi, captures and clocks, read once from
// the server. It takes no moves and closes with no result by 戻る or 終了.
class MailAnticipationScreen : public KvPageOf<std::monostate> {
    Q_OBJECT
public:
    explicit MailAnticipationScreen(MailAnticipationArgs args);

    const std::optional<MailSnapshot>& snapshot() const { return _snapshot; }
    int boardSize() const { return _boardSize; }
    const QList<int>& board() const { return _board; }
    const QString& message() const { return _message; }
    const QMap<int, QString>& rankLabels() const { return _rankLabels; }

    // Takes a snapshot the board can be drawn from and repaints; false, and nothing
    // taken, for one it cannot.
    bool _applySnapshot(const MailSnapshot& snapshot);

protected:
    void onStart() override;

private:
    void _refresh();
    void _fail(const QString& message);
    void _render();
    QWidget* _sidePanel();
    QWidget* _gameInfoBox();
    QWidget* _playerBox(int colour);
    QString _nameOf(int colour) const;

    MailAnticipationArgs _args;
    std::optional<MailSnapshot> _snapshot;
    int _boardSize = 9;
    QList<int> _board;
    QString _message;
    QMap<int, QString> _rankLabels;

    MailPlainBoard* _boardArea = nullptr;
    QLabel* _messageLine = nullptr;
    QLabel* _status = nullptr;
    // The value labels by box and row label ("info", "1", "2"), kept to repaint them.
    QMap<QString, QLabel*> _values;
};
