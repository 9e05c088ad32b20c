#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The strip at the bottom of the lobby: the room's counts, the other rooms' counts in
// grey, and the line dot (green while the line is up, red when it is not).
class LobbyInfoBar : public QWidget {
    Q_OBJECT
public:
    explicit LobbyInfoBar(QWidget* parent = nullptr);

    void setTexts(const QString& counts, const QString& otherRooms, bool lineOk);

    QString countsText() const;
    QString otherRoomsText() const;
    bool lineOk() const { return _lineOk; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* _counts;
    QLabel* _others;
    QWidget* _dot;
    bool _lineOk = true;
};
