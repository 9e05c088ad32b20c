#pragma once

#include <QStringList>
#include <QWidget>

// The member's standing: a row of nine column headers over a row of nine values (name,
// rank, class, then wins, losses and draws of the room and in total), the first column
// twice as wide as the others.
class LobbyStatsCard : public QWidget {
    Q_OBJECT
public:
    explicit LobbyStatsCard(QWidget* parent = nullptr);

    void setValues(const QStringList& values);
    QStringList values() const { return _values; }
    void setHeaderColour(quint32 argb);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int rowHeight() const;

    QStringList _labels;
    QStringList _values;
    quint32 _headerColour = 0xFFE4E8F0;
};
