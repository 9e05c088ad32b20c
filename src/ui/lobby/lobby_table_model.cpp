#include "ui/lobby/lobby_table_model.h"

#include <QSet>
#include <QStringList>

using room_lobby_screen::LobbyRow;

int LobbyTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_rows.size() + _old.size() - _oldAt);
}

const LobbyRow& LobbyTableModel::row(int index) const
{
    return index < _rows.size() ? _rows.at(index) : _old.at(_oldAt + index - _rows.size());
}

QVariant LobbyTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const LobbyRow& row = this->row(index.row());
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
    const int slot = _slotOf.value(key, -1);
    return slot < 0 ? -1 : _rowOfSlot[std::size_t(slot)];
}

void LobbyTableModel::apply(const QList<LobbyRow>& rows)
{
    QList<const LobbyRow*> laid;
    laid.reserve(rows.size());
    for (const LobbyRow& row : rows)
        laid << &row;
    apply(laid);
}

void LobbyTableModel::apply(const QList<const LobbyRow*>& given)
{
    _laid = 0;
    layOver(given);
}

void LobbyTableModel::apply(const LobbyLaidRows& laid)
{
    const qsizetype held = _rows.size();
    const bool known = laid.basis != 0 && laid.source == _laidBy && laid.basis == _laid
        && laid.from.size() == std::size_t(laid.rows.size()) && laid.remade.size() == laid.from.size();
    _laidBy = laid.source;
    _laid = laid.laid;
    if (!known) {
        layOver(laid.rows);
        return;
    }
    std::vector<bool> stays(std::size_t(held), false);
    bool inOrder = true;
    qsizetype last = -1;
    for (const qsizetype at : laid.from) {
        if (at < 0)
            continue;
        if (at >= held || stays[std::size_t(at)]) {
            // Not the list the source gave before after all: lay it by key.
            _laid = 0;
            layOver(laid.rows);
            return;
        }
        stays[std::size_t(at)] = true;
        inOrder = inOrder && at > last;
        last = at;
    }
    if (!inOrder) {
        startOver(laid.rows);
        return;
    }
    merge(laid.rows, laid.from, stays, &laid.remade);
}

void LobbyTableModel::layOver(const QList<const LobbyRow*>& given)
{
    // Where each row was held (−1 for a new key); a later duplicate of a key is dropped.
    const qsizetype held = _rows.size();
    QList<const LobbyRow*> rows;
    rows.reserve(given.size());
    std::vector<qsizetype> from;
    from.reserve(std::size_t(given.size()));
    std::vector<bool> stays(std::size_t(held), false);
    QSet<QString> fresh;
    bool inOrder = true;
    qsizetype last = -1;
    for (const LobbyRow* row : given) {
        // Most rows come where the last one held left off; the others are looked up.
        const QString& key = row->key;
        const qsizetype next = last + 1;
        const qsizetype at = next < held && _rows.at(next).key == key ? next : indexOf(key);
        if (at >= 0) {
            if (stays[std::size_t(at)])
                continue;
            stays[std::size_t(at)] = true;
            inOrder = inOrder && at > last;
            last = at;
        } else {
            if (fresh.contains(key))
                continue;
            fresh.insert(key);
        }
        from.push_back(at);
        rows << row;
    }

    // The rows that stay must keep their order, else the list starts over.
    if (!inOrder) {
        startOver(rows);
        return;
    }
    merge(rows, from, stays);
}

void LobbyTableModel::startOver(const QList<const LobbyRow*>& rows)
{
    beginResetModel();
    QList<LobbyRow> laid;
    laid.reserve(rows.size());
    for (const LobbyRow* row : rows)
        laid << *row;
    _rows = std::move(laid);
    reindex();
    endResetModel();
}

void LobbyTableModel::merge(const QList<const LobbyRow*>& rows, const std::vector<qsizetype>& from,
                            const std::vector<bool>& stays, const std::vector<bool>* remade)
{
    // The two lists trade places, so each update reuses the storage of the last one
    // rather than allocating and freeing a list of the roster's length.
    _old.swap(_rows);
    _oldAt = 0;
    _rows.clear();
    _rows.reserve(rows.size());
    const std::vector<int> oldSlots = std::exchange(_slotAt, {});
    _slotAt.reserve(std::size_t(rows.size()));
    QList<int> changed;
    const auto removeLeaving = [&] {
        qsizetype end = _oldAt;
        while (end < _old.size() && !stays[std::size_t(end)])
            ++end;
        if (end == _oldAt)
            return;
        const int at = int(_rows.size());
        beginRemoveRows({}, at, at + int(end - _oldAt) - 1);
        for (qsizetype gone = _oldAt; gone < end; ++gone) {
            const int slot = oldSlots[std::size_t(gone)];
            _slotOf.remove(_old.at(gone).key);
            _rowOfSlot[std::size_t(slot)] = -1;
            _freeSlots.push_back(slot);
        }
        _oldAt = end;
        endRemoveRows();
    };
    for (qsizetype i = 0; i < rows.size();) {
        removeLeaving();
        if (from[std::size_t(i)] >= 0) {
            // The held row at _oldAt: the staying rows come in the same order. An unchanged
            // one is moved over rather than copied: the view reads no row before _oldAt.
            const int at = int(_rows.size());
            const int slot = oldSlots[std::size_t(_oldAt)];
            _rowOfSlot[std::size_t(slot)] = at;
            _slotAt.push_back(slot);
            LobbyRow& heldRow = _old[_oldAt++];
            // A row its source did not make again is the one held.
            if ((remade && !(*remade)[std::size_t(i)]) || heldRow == *rows.at(i)) {
                _rows.append(std::move(heldRow));
            } else {
                changed << at;
                _rows.append(*rows.at(i));
            }
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < rows.size() && from[std::size_t(end)] < 0)
            ++end;
        const int at = int(_rows.size());
        beginInsertRows({}, at, at + int(end - i) - 1);
        for (; i < end; ++i) {
            const int slot = takeSlot(rows.at(i)->key);
            _rowOfSlot[std::size_t(slot)] = int(_rows.size());
            _slotAt.push_back(slot);
            _rows.append(*rows.at(i));
        }
        endInsertRows();
    }
    removeLeaving();
    _old.clear();
    _oldAt = 0;
    reportChanged(changed);
}

void LobbyTableModel::reportChanged(const QList<int>& changed)
{
    // One report a run of neighbouring rows.
    for (qsizetype i = 0; i < changed.size();) {
        qsizetype end = i + 1;
        while (end < changed.size() && changed.at(end) == changed.at(end - 1) + 1)
            ++end;
        emit dataChanged(index(changed.at(i)), index(changed.at(end - 1)));
        i = end;
    }
}

void LobbyTableModel::reindex()
{
    _slotOf.clear();
    _slotOf.reserve(_rows.size());
    _slotAt.clear();
    _rowOfSlot.clear();
    _freeSlots.clear();
    for (qsizetype i = 0; i < _rows.size(); ++i)
        _slotAt.push_back(takeSlot(_rows.at(i).key));
    for (qsizetype i = 0; i < _rows.size(); ++i)
        _rowOfSlot[std::size_t(_slotAt[std::size_t(i)])] = int(i);
}

int LobbyTableModel::takeSlot(const QString& key)
{
    int slot = 0;
    if (_freeSlots.empty()) {
        slot = int(_rowOfSlot.size());
        _rowOfSlot.push_back(-1);
    } else {
        slot = _freeSlots.back();
        _freeSlots.pop_back();
    }
    _slotOf.insert(key, slot);
    return slot;
}
