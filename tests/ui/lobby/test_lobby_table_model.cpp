#include "support/test_registry.h"
#include "ui/lobby/lobby_table_model.h"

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

// Every change signal of a model, as text, in order.
class ModelLog : public QObject {
public:
    explicit ModelLog(LobbyTableModel* model)
    {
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
        QTest::newRow("runs removed from the bottom up") << QStringList{"a", "b", "c", "d", "e"}
                                                         << QStringList{"b", "d"}
                                                         << QStringList{"removed 4-4", "removed 2-2", "removed 0-0"};
        QTest::newRow("new rows where they belong") << QStringList{"a", "d"} << QStringList{"x", "a", "b", "c", "d", "y"}
                                                    << QStringList{"inserted 0-0", "inserted 2-3", "inserted 5-5"};
        QTest::newRow("one leaves, one comes") << QStringList{"a", "b", "c"} << QStringList{"a", "c", "z"}
                                               << QStringList{"removed 1-1", "inserted 2-2"};
        QTest::newRow("all new") << QStringList{"a", "b"} << QStringList{"c"}
                                 << QStringList{"removed 0-1", "inserted 0-0"};
        QTest::newRow("all gone") << QStringList{"a", "b"} << QStringList{} << QStringList{"removed 0-1"};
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
        for (qsizetype i = 0; i < after.size(); ++i)
            QCOMPARE(model.indexOf(after.at(i)), int(i));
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
