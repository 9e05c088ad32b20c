#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

// The sub screen: a white card whose header reads "サブ画面" until the room sends a
// message, then the message's title over its lines on a pale cream ground.
class LobbySubScreen : public QWidget {
    Q_OBJECT
public:
    explicit LobbySubScreen(QWidget* parent = nullptr);

    void setMessage(const QString& title, const QStringList& lines);
    void setHeaderColour(quint32 argb);
    QString headerText() const;
    QStringList lines() const { return _lines; }

private:
    QLabel* _header;
    QVBoxLayout* _column;
    QScrollArea* _scroll;
    QWidget* _body = nullptr;
    QStringList _lines;
    QString _title;
};
