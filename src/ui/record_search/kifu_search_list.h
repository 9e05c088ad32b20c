#pragma once

#include "net/lobby/kifu_entry.h"

#include <QList>
#include <QListView>

class KifuSearchListModel;

// The found records, one dense row each: the title (kind and side, then the players),
// the date and board size under it, and the "鑑賞" button at the end, which reads
// "取得中…" while a record is being fetched. A press on a row or its button opens the
// record, except while busy. Rows are painted, not made of widgets, so that a page of
// hundreds of records shows at once.
class KifuSearchList : public QListView {
    Q_OBJECT
public:
    explicit KifuSearchList(QWidget* parent = nullptr);

    void setRows(const QList<KifuEntry>& rows);
    void setBusy(bool busy);
    bool busy() const { return _busy; }
    qsizetype rowCount() const;
    // A row's title and subtitle, as painted.
    QString titleOf(qsizetype row) const;
    QString subtitleOf(qsizetype row) const;
    // The button's text now.
    QString buttonText() const;

signals:
    void rowOpened(int row);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    KifuSearchListModel* _model;
    bool _busy = false;
};
