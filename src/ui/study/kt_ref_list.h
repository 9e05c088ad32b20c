#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class RefNode;
class RefTree;

// The reference lines of a study (the 系図 tab), one row each in the order they were
// added: "▶" before the shown line (a wide space before the others), the line's id, its
// place in the tree ("01-03-00-00") and its number of own moves; the shown line in bold.
// A tap on a row shows that line. The rows are painted as one view and kept between
// updates: a new line adds its row, another shown line repaints two rows, and only the
// rows in sight are painted, so the cost follows what changed rather than the tree.
class KtRefList : public QWidget {
    Q_OBJECT
public:
    explicit KtRefList(std::function<void(const QString&)> onTap, QWidget* parent = nullptr);

    // The scroll view that holds the list; place it instead of the list.
    QScrollArea* view() const { return _view; }
    // Makes the rows match the tree and the shown line.
    void sync(const RefTree& tree, const QString& shown);

    qsizetype rowCount() const { return _rows.size(); }
    // Row i as it reads, and whether it is drawn bold.
    QString rowText(qsizetype i) const;
    bool rowBold(qsizetype i) const { return i == _shownRow; }
    QRect rowRect(qsizetype i) const;
    // The grey note of a tree without lines.
    QLabel* emptyNote() const { return _empty; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Row {
        QString id;
        QString head;  // the id and the place, up to the count of moves
        qsizetype moves;
    };
    void _append(const RefNode* node);
    void _fit();
    QString _text(const Row& row, bool shown) const;
    int _textWidth(qsizetype i) const;

    std::function<void(const QString&)> _onTap;
    QScrollArea* _view;
    QLabel* _empty;
    QFont _regular;
    QFont _bold;
    int _rowHeight = 0;
    QList<Row> _rows;
    QHash<QString, qsizetype> _rowOf;
    qsizetype _shownRow = -1;
    // The tree's edit count the rows were taken at; a change takes them all anew.
    quint64 _edits = 0;
    // The widest row as drawn, which sets how far the list scrolls sideways, and the
    // widths of the row shapes measured so far.
    int _widest = 0;
    mutable QHash<QString, int> _widths;
};
