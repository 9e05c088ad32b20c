#include "support/test_registry.h"
#include "ui/lobby/lobby_table_model.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using room_lobby_screen::LobbyRow;

namespace {

LobbyRow modelRow(const QString& key, const QString& text = QStringLiteral("a"))
{
    LobbyRow row;
    row.key = key;
    row.cells << room_lobby_screen::LobbyCell{{room_lobby_screen::LobbySpan{text, std::nullopt, false}}};
    return row;
}

QList<LobbyRow> modelRows(const QStringList& keys)
{
    QList<LobbyRow> rows;
    for (const QString& key : keys)
        rows << modelRow(key);
    return rows;
}

QStringList modelKeys(const LobbyTableModel& model)
{
    QStringList keys;
    for (const LobbyRow& row : model.rows())
        keys << row.key;
    return keys;
}

// Every change signal of a model, as text, in order. A view's copy of the keys follows
// each signal as the model stands when it comes, and must then match the model.
class ModelLog : public QObject {
public:
    QStringList viewKeys;
    bool viewFollowed = true;

    explicit ModelLog(LobbyTableModel* model) : _model(model)
    {
        viewKeys = keysNow();
        connect(model, &QAbstractItemModel::modelReset, this, [this] { viewKeys = keysNow(); });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
            viewKeys.remove(first, last - first + 1);
            viewFollowed = viewFollowed && viewKeys == keysNow();
        });
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
            for (int row = first; row <= last; ++row)
                viewKeys.insert(row, _model->data(_model->index(row), LobbyTableModel::KeyRole).toString());
            viewFollowed = viewFollowed && viewKeys == keysNow();
        });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { lines << QStringLiteral("reset"); });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
            lines << QStringLiteral("removed %1-%2").arg(first).arg(last);
        });
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
            lines << QStringLiteral("inserted %1-%2").arg(first).arg(last);
        });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to) {
                    lines << QStringLiteral("changed %1-%2").arg(from.row()).arg(to.row());
                });
    }
    QStringList lines;

private:
    QStringList keysNow() const
    {
        QStringList keys;
        for (int row = 0; row < _model->rowCount(); ++row)
            keys << _model->data(_model->index(row), LobbyTableModel::KeyRole).toString();
        return keys;
    }
    LobbyTableModel* _model;
};

}  // namespace

class TestLobbyTableModel : public QObject {
    Q_OBJECT
private slots:
    void firstRowsAreInserted()
    {
        LobbyTableModel model;
        ModelLog log(&model);
        model.apply(modelRows({"a", "b", "c"}));
        QCOMPARE(log.lines, QStringList{"inserted 0-2"});
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.indexOf(QStringLiteral("c")), 2);
        QCOMPARE(model.data(model.index(1), LobbyTableModel::KeyRole).toString(), QStringLiteral("b"));
    }

    void updates_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("reported");
        QTest::newRow("the same rows: nothing") << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"}
                                                << QStringList{};
        QTest::newRow("one left from the middle") << QStringList{"a", "b", "c", "d"} << QStringList{"a", "c", "d"}
                                                  << QStringList{"removed 1-1"};
        QTest::newRow("neighbours leave in one run") << QStringList{"a", "b", "c", "d", "e"}
                                                     << QStringList{"a", "e"} << QStringList{"removed 1-3"};
        QTest::newRow("runs removed one by one") << QStringList{"a", "b", "c", "d", "e"} << QStringList{"b", "d"}
                                                 << QStringList{"removed 0-0", "removed 1-1", "removed 2-2"};
        QTest::newRow("new rows where they belong") << QStringList{"a", "d"} << QStringList{"x", "a", "b", "c", "d", "y"}
                                                    << QStringList{"inserted 0-0", "inserted 2-3", "inserted 5-5"};
        QTest::newRow("one leaves, one comes") << QStringList{"a", "b", "c"} << QStringList{"a", "c", "z"}
                                               << QStringList{"removed 1-1", "inserted 2-2"};
        QTest::newRow("all new") << QStringList{"a", "b"} << QStringList{"c"}
                                 << QStringList{"removed 0-1", "inserted 0-0"};
        QTest::newRow("all gone") << QStringList{"a", "b"} << QStringList{} << QStringList{"removed 0-1"};
        QTest::newRow("runs that leave and come between staying rows")
            << QStringList{"a", "b", "c", "d", "e", "f"} << QStringList{"x", "b", "y", "z", "d", "f", "w"}
            << QStringList{"removed 0-0", "inserted 0-0", "removed 2-2", "inserted 2-3", "removed 5-5", "inserted 6-6"};
        QTest::newRow("rows that change places start over") << QStringList{"a", "b", "c"} << QStringList{"c", "b", "a"}
                                                            << QStringList{"reset"};
    }
    void updates()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QStringList, reported);
        LobbyTableModel model;
        model.apply(modelRows(before));
        ModelLog log(&model);
        model.apply(modelRows(after));
        QCOMPARE(log.lines, reported);
        QCOMPARE(modelKeys(model), after);
        QVERIFY(log.viewFollowed);
        QCOMPARE(log.viewKeys, after);
        for (qsizetype i = 0; i < after.size(); ++i)
            QCOMPARE(model.indexOf(after.at(i)), int(i));
    }

    // Seeded random updates, rows leaving, coming and changing anywhere: a view that
    // follows the reports holds the model's rows after each of them.
    void randomUpdatesFollowedByAView()
    {
        QRandomGenerator rng(20261028);
        LobbyTableModel model;
        QStringList keys;
        int next = 0;
        for (int round = 0; round < 300; ++round) {
            ModelLog log(&model);
            QStringList after;
            for (const QString& key : std::as_const(keys))
                if (rng.bounded(4) != 0)
                    after << key;
            for (int n = rng.bounded(0, 12); n > 0; --n)
                after.insert(rng.bounded(int(after.size()) + 1), QString::number(next++));
            QList<LobbyRow> rows;
            for (const QString& key : std::as_const(after))
                rows << modelRow(key, rng.bounded(5) == 0 ? QStringLiteral("changed %1").arg(round) : QStringLiteral("a"));
            model.apply(rows);
            QVERIFY(log.viewFollowed);
            QCOMPARE(log.viewKeys, after);
            QCOMPARE(model.rows(), rows);
            QVERIFY(!log.lines.contains(QStringLiteral("reset")));
            for (qsizetype i = 0; i < after.size(); ++i)
                QCOMPARE(model.indexOf(after.at(i)), int(i));
            for (const QString& key : std::as_const(keys))
                if (!after.contains(key))
                    QCOMPARE(model.indexOf(key), -1);
            keys = after;
        }
    }

    void onlyChangedRowsAreReported()
    {
        LobbyTableModel model;
        QList<LobbyRow> rows = modelRows({"a", "b", "c", "d", "e"});
        model.apply(rows);
        ModelLog log(&model);
        rows[1] = modelRow(QStringLiteral("b"), QStringLiteral("changed"));
        rows[2] = modelRow(QStringLiteral("c"), QStringLiteral("changed"));
        rows[4] = modelRow(QStringLiteral("e"), QStringLiteral("changed"));
        model.apply(rows);
        QCOMPARE(log.lines, (QStringList{"changed 1-2", "changed 4-4"}));
        QCOMPARE(model.row(2).cells.first().text(), QStringLiteral("changed"));
        QCOMPARE(model.data(model.index(4)).toString(), QStringLiteral("changed"));
    }

    void changesAfterMoves()
    {
        LobbyTableModel model;
        model.apply(modelRows({"a", "b", "c"}));
        ModelLog log(&model);
        QList<LobbyRow> rows{modelRow(QStringLiteral("a")), modelRow(QStringLiteral("c"), QStringLiteral("new")),
                             modelRow(QStringLiteral("d"))};
        model.apply(rows);
        QCOMPARE(log.lines, (QStringList{"removed 1-1", "inserted 2-2", "changed 1-1"}));
        QCOMPARE(model.rows(), rows);
    }

    // A source that knows where its rows stood and which it made again gives the same
    // reports and rows as laying the list by key; places that do not fit the held list
    // (another list's, past its end, given twice) are not trusted. "c*": c's text changed.
    void placesFromTheSource_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QList<int>>("from");
        QTest::addColumn<QList<int>>("remade");
        QTest::addColumn<int>("basis");
        const QStringList before{"a", "b", "c", "d"};
        const QStringList after{"a", "c*", "e", "d"};
        QTest::newRow("places in the held list") << before << after << QList<int>{0, 2, -1, 3}
                                                 << QList<int>{0, 1, 1, 1} << 1;
        QTest::newRow("places in another list") << before << after << QList<int>{3, 2, 1, 0}
                                                << QList<int>{0, 0, 0, 0} << 7;
        QTest::newRow("a place past the held list") << before << after << QList<int>{0, 9, -1, 3}
                                                    << QList<int>{0, 0, 1, 0} << 1;
        QTest::newRow("a place given twice") << before << after << QList<int>{0, 0, -1, 3}
                                             << QList<int>{0, 0, 1, 0} << 1;
        QTest::newRow("staying rows out of order") << before << QStringList{"d", "b"} << QList<int>{3, 1}
                                                   << QList<int>{0, 0} << 1;
    }
    void placesFromTheSource()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QList<int>, from);
        QFETCH(QList<int>, remade);
        QFETCH(int, basis);
        const auto laid = [](const QList<LobbyRow>& rows, const QList<int>& places, const QList<int>& made,
                             quint64 basisOf, quint64 laidAs, const void* source) {
            LobbyLaidRows given;
            for (qsizetype i = 0; i < rows.size(); ++i) {
                given.rows << &rows[i];
                given.from.push_back(places.isEmpty() ? -1 : places[i]);
                given.remade.push_back(made.isEmpty() || made[i] != 0);
            }
            given.source = source;
            given.basis = basisOf;
            given.laid = laidAs;
            return given;
        };
        const int source = 0;
        const QList<LobbyRow> first = modelRows(before);
        QList<LobbyRow> second;
        for (const QString& key : after)
            second << (key.endsWith(u'*') ? modelRow(key.chopped(1), QStringLiteral("changed")) : modelRow(key));
        LobbyTableModel byKey;
        LobbyTableModel byPlaces;
        byKey.apply(first);
        byPlaces.apply(laid(first, {}, {}, 0, 1, &source));
        ModelLog keyLog(&byKey);
        ModelLog placeLog(&byPlaces);
        byKey.apply(second);
        byPlaces.apply(laid(second, from, remade, quint64(basis), 2, &source));
        QCOMPARE(placeLog.lines, keyLog.lines);
        QCOMPARE(byPlaces.rows(), second);
        QVERIFY(placeLog.viewFollowed);
        for (qsizetype i = 0; i < second.size(); ++i)
            QCOMPARE(byPlaces.indexOf(second[i].key), int(i));
    }

    void duplicateKeysKeepTheFirst()
    {
        LobbyTableModel model;
        model.apply({modelRow(QStringLiteral("a"), QStringLiteral("1")), modelRow(QStringLiteral("b")),
                     modelRow(QStringLiteral("a"), QStringLiteral("2"))});
        QCOMPARE(modelKeys(model), (QStringList{"a", "b"}));
        QCOMPARE(model.row(0).cells.first().text(), QStringLiteral("1"));
    }
};

KORVANE_TEST(TestLobbyTableModel)
#include "test_lobby_table_model.moc"
