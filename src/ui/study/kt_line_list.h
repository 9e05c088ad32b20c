#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

// A list of written lines (a position's feed, the room's chat) painted as plain text,
// wrapped at the width, each in a box that shows whether it is picked for a report. Only
// the rows in sight are painted, so long feeds and chats stay cheap; it scrolls inside the
// scroll view it makes for itself.
class KtLineList : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QColor text;
        bool dark = false;
        int points = 12;
    };

    KtLineList(Look look, std::function<void(int, const QString&)> onTap, QWidget* parent = nullptr);

    // The scroll view that holds the list; place it instead of the list.
    QScrollArea* view() const { return _view; }
    // The lines and which of them are picked; the rows are measured again only when the
    // lines change.
    void setLines(const QStringList& lines, const QList<bool>& picked);
    const QStringList& lines() const { return _lines; }
    // The area of row i in the list.
    QRect rowRect(int i) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _measure(int width);
    int _rowAt(int y) const;

    Look _look;
    std::function<void(int, const QString&)> _onTap;
    QScrollArea* _view;
    QStringList _lines;
    QList<bool> _picked;
    // The tops of the rows at the measured width, one more than the rows.
    QList<int> _tops;
    int _measuredWidth = -1;
    // The text heights of the shown lines at `_heightsWidth`, by text: a feed that comes
    // again with one line more wraps only that line.
    QHash<QString, int> _heights;
    int _heightsWidth = -1;
};
