/*
 * Lays each new list over the held one and tells the attached views what changed. apply first
 * finds, for each new row, the held row it comes from, by the places the link gave (layByPlaces)
 * or else by pairing ids (layByIds); settle then drops duplicates and checks the order. If the
 * staying rows kept their order, merge turns the difference into removals, insertions and change
 * reports; otherwise startOver resets the model. During a merge the rows are read from two lists
 * at once, joined by rowCount and at.
 */
#include "ui/lobby/lobby_table_model.h"

#include <QStringList>

#include <algorithm>
#include <utility>

using room_lobby_screen::LobbyRow;

int LobbyTableModel::rowCount(const QModelIndex& parent) const
{
    // At rest _old is empty and this is _shown.count. Mid-merge, 3 rows laid and 10 held with
    // _oldAt at 4 give 3 + 10 - 4 = 9.
    return parent.isValid() ? 0 : int(_shown.count + _old.count - _oldAt);
}

std::pair<const LobbyTableRows*, qsizetype> LobbyTableModel::at(int row) const
{
    // With 3 rows laid and _oldAt at 4, row 5 is the held row 6. The caller must keep row within
    // rowCount; nothing is checked here.
    if (row < _shown.count)
        return {_shown.list.get(), _shown.record(row)};
    return {_old.list.get(), _old.record(_oldAt + row - _shown.count)};
}

LobbyRow LobbyTableModel::row(int index) const
{
    const auto [list, record] = at(index);
    return list->row(record);
}

QString LobbyTableModel::key(int index) const
{
    const auto [list, record] = at(index);
    return list->key(record);
}

QList<LobbyRow> LobbyTableModel::rows() const
{
    QList<LobbyRow> made;
    made.reserve(rowCount());
    for (int i = 0; i < rowCount(); ++i)
        made << row(i);
    return made;
}

QVariant LobbyTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == KeyRole)
        return key(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        QStringList texts;
        for (const room_lobby_screen::LobbyCell& cell : row(index.row()).cells)
            texts << cell.text();
        return texts.join(u'\t');
    }
    return {};
}

int LobbyTableModel::indexOf(const QString& key) const
{
    if (_old.list) {
        // Mid-update, the rows are of two lists.
        for (int i = 0; i < rowCount(); ++i)
            if (this->key(i) == key)
                return i;
        return -1;
    }
    const qsizetype record = _shown.list ? _shown.list->find(key) : -1;
    if (record < 0 || _shown.records.empty())
        return int(record);
    // The first record with the key is the one kept.
    const auto found = std::lower_bound(_shown.records.cbegin(), _shown.records.cend(), record);
    return found != _shown.records.cend() && *found == record ? int(found - _shown.records.cbegin()) : -1;
}

void LobbyTableModel::apply(const QList<LobbyRow>& rows)
{
    apply(std::make_shared<LobbyRecordRows<LobbyRow>>(rows, std::vector<quint8>{},
                                                      [](const LobbyRow& row, quint8) { return row; }));
}

void LobbyTableModel::apply(std::shared_ptr<const LobbyTableRows> list, const LobbyListOrigin& origin)
{
    Laying laying;
    if (!layByPlaces(*list, origin, laying))
        layByIds(*list, laying);
    _serial = origin.serial;
    if (!laying.inOrder)
        startOver(std::move(list), std::move(laying.records));
    else
        merge(std::move(list), laying);
}

bool LobbyTableModel::layByPlaces(const LobbyTableRows& list, const LobbyListOrigin& origin, Laying& laying) const
{
    // The places are the link's records', which are the rows only when none was dropped.
    if (!_shown.list || !_shown.records.empty() || _serial == 0)
        return false;
    const qsizetype held = _shown.count;
    const qsizetype count = list.size();
    const bool same = origin.serial == _serial;
    // Either it is the held list again, with as many records, or a list read after the held one,
    // which must give a place for each record.
    if (same ? count != held : origin.basis != _serial || origin.from.size() != count)
        return false;
    laying.from.assign(std::size_t(count), -1);
    laying.vouched.assign(std::size_t(count), false);
    std::vector<bool> stays(std::size_t(held), false);
    std::vector<qsizetype> anew;  // records read anew
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype place = same ? i : origin.from.at(i);
        if (place < 0) {
            anew.push_back(i);
            continue;
        }
        // A place that does not fit the held list: not its successor after all.
        if (place >= held || stays[std::size_t(place)])
            return false;
        stays[std::size_t(place)] = true;
        laying.from[std::size_t(i)] = place;
        laying.vouched[std::size_t(i)] = true;
    }
    if (!anew.empty()) {
        // A record read anew may be a held one that changed: it is looked for among the
        // rows that did not stay.
        std::vector<qsizetype> left;
        for (qsizetype row = 0; row < held; ++row)
            if (!stays[std::size_t(row)])
                left.push_back(row);
        // No record of the held list was dropped, so the row numbers in left serve as its record
        // numbers too.
        const std::vector<qsizetype> found = list.pair(anew, *_shown.list, left);
        // pair answers with an index into left, turned here into a held row; -1 and kDropped pass
        // through. With 5 rows held and places {0, 2, -1, 4}, left is {1, 3}; if record 2 pairs
        // with index 1, from becomes {0, 2, 3, 4} and held row 1 leaves.
        for (std::size_t k = 0; k < anew.size(); ++k)
            laying.from[std::size_t(anew[k])] = found[k] >= 0 ? left[std::size_t(found[k])] : found[k];
    }
    settle(laying);
    return true;
}

void LobbyTableModel::layByIds(const LobbyTableRows& list, Laying& laying) const
{
    laying = Laying{};  // whatever the places left in it
    std::vector<qsizetype> mine(std::size_t(list.size()));
    for (std::size_t i = 0; i < mine.size(); ++i)
        mine[i] = qsizetype(i);
    std::vector<qsizetype> theirs(std::size_t(_shown.count));
    for (std::size_t row = 0; row < theirs.size(); ++row)
        theirs[row] = _shown.record(qsizetype(row));
    // The results are indexes into theirs, hence held rows. With nothing held, theirs is empty and
    // list only fills the parameter, while duplicates within mine are still found.
    laying.from = list.pair(mine, _shown.list ? *_shown.list : list, theirs);
    laying.vouched.assign(laying.from.size(), false);
    settle(laying);
}

// Leaves out the records dropped as duplicates, so that `records` are the rows' records
// and `from` and `vouched` are per row, and finds whether the rows that stay keep their
// order.
void LobbyTableModel::settle(Laying& laying)
{
    std::vector<qsizetype>& from = laying.from;
    // With nothing dropped, records stays empty, which stands for every record being a row.
    // Otherwise a from of {0, -2, -1} becomes {0, -1} with records {0, 2}.
    if (std::find(from.cbegin(), from.cend(), LobbyTableRows::kDropped) != from.cend()) {
        std::vector<qsizetype> keptFrom;
        std::vector<bool> keptVouched;
        for (std::size_t i = 0; i < from.size(); ++i) {
            if (from[i] == LobbyTableRows::kDropped)
                continue;
            laying.records.push_back(qsizetype(i));
            keptFrom.push_back(from[i]);
            keptVouched.push_back(laying.vouched[i]);
        }
        from = std::move(keptFrom);
        laying.vouched = std::move(keptVouched);
    }
    // Held rows must rise strictly: {0, 2, -1, 3} is in order, {1, 0} is not.
    qsizetype last = -1;
    for (const qsizetype place : from) {
        if (place < 0)
            continue;
        laying.inOrder = laying.inOrder && place > last;
        last = place;
    }
}

void LobbyTableModel::startOver(std::shared_ptr<const LobbyTableRows> list, std::vector<qsizetype> records)
{
    beginResetModel();
    const qsizetype count = records.empty() ? list->size() : qsizetype(records.size());
    _shown = Shown{std::move(list), std::move(records), count};
    endResetModel();
}

bool LobbyTableModel::sameRow(const LobbyTableRows& list, qsizetype record, qsizetype heldRow, bool vouched) const
{
    const qsizetype held = _old.record(heldRow);
    // A vouched record skips the comparison of its fields, but not that of marks and look, which
    // the link's word does not cover: a row newly selected is still reported.
    return list.look() == _old.list->look() && list.marks(record) == _old.list->marks(held)
        && (vouched || list.sameRecord(record, *_old.list, held));
}

// Needs laying.inOrder, since it walks both lists forward once. Held A B C D and new A C X D give
// from {0, 2, -1, 3}: A is passed, B removed at row 1, C passed, X inserted at row 2, D passed.
void LobbyTableModel::merge(std::shared_ptr<const LobbyTableRows> list, const Laying& laying)
{
    const std::vector<qsizetype>& from = laying.from;
    const qsizetype rows = qsizetype(from.size());
    std::vector<bool> stays(std::size_t(_shown.count), false);
    for (const qsizetype place : from)
        if (place >= 0)
            stays[std::size_t(place)] = true;
    // With no row laid and _oldAt at 0, the model still shows exactly the held rows, so the swap
    // needs no signal.
    _old = std::exchange(_shown, Shown{std::move(list), laying.records, 0});
    _oldAt = 0;
    const LobbyTableRows& laid = *_shown.list;
    QList<int> changed;
    const auto removeLeaving = [&] {
        qsizetype end = _oldAt;
        while (end < _old.count && !stays[std::size_t(end)])
            ++end;
        if (end == _oldAt)
            return;
        const int at = int(_shown.count);
        beginRemoveRows({}, at, at + int(end - _oldAt) - 1);
        // Moving _oldAt is what takes the rows out, so it stands between the begin and end calls,
        // as the count does for insertions below.
        _oldAt = end;
        endRemoveRows();
    };
    for (qsizetype i = 0; i < rows;) {
        removeLeaving();
        if (from[std::size_t(i)] >= 0) {
            // The held row at _oldAt: the staying rows come in the same order.
            if (!sameRow(laid, _shown.record(i), _oldAt, laying.vouched[std::size_t(i)]))
                changed << int(i);
            // One row moves from the held part to the laid part, so rowCount stays the same.
            ++_oldAt;
            ++_shown.count;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < rows && from[std::size_t(end)] < 0)
            ++end;
        const int at = int(_shown.count);
        beginInsertRows({}, at, at + int(end - i) - 1);
        _shown.count += end - i;
        i = end;
        endInsertRows();
    }
    removeLeaving();
    // Dropped before the reports, so that whoever answers dataChanged reads one settled list and
    // indexOf need not scan.
    _old = Shown{};
    _oldAt = 0;
    reportChanged(changed);
}

void LobbyTableModel::reportChanged(const QList<int>& changed)
{
    // One report a run of neighbouring rows.
    for (qsizetype i = 0; i < changed.size();) {
        // Relies on the rising order merge collects the rows in: {2, 3, 4, 9} gives one report for
        // 2 to 4 and one for 9.
        qsizetype end = i + 1;
        while (end < changed.size() && changed.at(end) == changed.at(end - 1) + 1)
            ++end;
        emit dataChanged(index(changed.at(i)), index(changed.at(end - 1)));
        i = end;
    }
}
