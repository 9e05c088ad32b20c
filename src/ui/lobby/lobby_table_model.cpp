#include "ui/lobby/lobby_table_model.h"

#include <QSet>
#include <QStringList>

using room_lobby_screen::LobbyRow;

int LobbyTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant LobbyTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const LobbyRow& row = _rows.at(index.row());
    if (role == KeyRole)
        return row.key;
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        QStringList texts;
        for (const room_lobby_screen::LobbyCell& cell : row.cells)
            texts << cell.text();
        return texts.join(u'\t');
    }
    return {};
}

int LobbyTableModel::indexOf(const QString& key) const
{
    return _index.value(key, -1);
}

void LobbyTableModel::apply(QList<LobbyRow> rows)
{
    // Unique keys, first one wins.
    QHash<QString, int> next;
    next.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size();) {
        if (next.contains(rows.at(i).key)) {
            rows.removeAt(i);
            continue;
        }
        next.insert(rows.at(i).key, int(i));
        ++i;
    }

    const bool sameKeys = rows.size() == _rows.size()
        && std::equal(rows.cbegin(), rows.cend(), _rows.cbegin(),
                      [](const LobbyRow& a, const LobbyRow& b) { return a.key == b.key; });
    if (!sameKeys) {
        removeLeft(next);
        // The rows that stay must keep their order, else the list starts over.
        int last = -1;
        bool inOrder = true;
        for (const LobbyRow& held : std::as_const(_rows)) {
            const int at = next.value(held.key);
            inOrder = inOrder && at > last;
            last = at;
        }
        if (!inOrder) {
            beginResetModel();
            _rows = std::move(rows);
            reindex();
            endResetModel();
            return;
        }
        insertNew(rows);
    }
    reportChanged(rows);
}

void LobbyTableModel::removeLeft(const QHash<QString, int>& next)
{
    // From the bottom up, one call per run of neighbouring rows.
    int end = int(_rows.size());
    while (end > 0) {
        int last = end - 1;
        while (last >= 0 && next.contains(_rows.at(last).key))
            --last;
        if (last < 0)
            break;
        int first = last;
        while (first > 0 && !next.contains(_rows.at(first - 1).key))
            --first;
        beginRemoveRows({}, first, last);
        _rows.remove(first, last - first + 1);
        endRemoveRows();
        end = first;
    }
    reindex();
}

void LobbyTableModel::insertNew(const QList<LobbyRow>& rows)
{
    // The held rows are the new list's rows in order with gaps: fill each gap in one call.
    int at = 0;
    for (qsizetype i = 0; i < rows.size();) {
        if (at < _rows.size() && _rows.at(at).key == rows.at(i).key) {
            ++at;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < rows.size() && !_index.contains(rows.at(j).key))
            ++j;
        beginInsertRows({}, at, at + int(j - i) - 1);
        for (qsizetype k = i; k < j; ++k)
            _rows.insert(at + int(k - i), rows.at(k));
        endInsertRows();
        at += int(j - i);
        i = j;
    }
    reindex();
}

void LobbyTableModel::reportChanged(const QList<LobbyRow>& rows)
{
    // The keys now match place by place; report runs of changed rows.
    int runStart = -1;
    for (int i = 0; i <= int(rows.size()); ++i) {
        const bool changed = i < rows.size() && !(_rows.at(i) == rows.at(i));
        if (changed) {
            _rows[i] = rows.at(i);
            if (runStart < 0)
                runStart = i;
        } else if (runStart >= 0) {
            emit dataChanged(index(runStart), index(i - 1));
            runStart = -1;
        }
    }
}

void LobbyTableModel::reindex()
{
    _index.clear();
    _index.reserve(_rows.size());
    for (qsizetype i = 0; i < _rows.size(); ++i)
        _index.insert(_rows.at(i).key, int(i));
}
