#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

// The sub screen: a white card whose header reads "サブ画面" until the room sends a
// message, then the message's title over its lines on a pale cream ground, each line
// with its heading or its red words marked.
class LobbySubScreen : public QWidget {
    Q_OBJECT
public:
    explicit LobbySubScreen(QWidget* parent = nullptr);

    // `red`: the red words of every line; `redLines`: the red words line by line.
    void setMessage(const QString& title, const QStringList& lines, const QStringList& red = {},
                    const QList<QStringList>& redLines = {});
    void setHeaderColour(quint32 argb);
    QString headerText() const;
    QStringList lines() const { return _lines; }
    // The line as shown: rich text.
    QString lineText(qsizetype index) const;

private:
    QLabel* _header;
    QVBoxLayout* _column;
    QScrollArea* _scroll;
    QWidget* _body = nullptr;
    QStringList _lines;
    QStringList _red;
    QList<QStringList> _redLines;
    QString _title;
    QList<QLabel*> _lineLabels;
};
