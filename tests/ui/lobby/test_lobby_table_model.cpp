/*
 * Checks that the lobby's table model turns a newly applied list into the smallest fitting set of
 * removals, insertions and changes, and falls back to a reset when staying rows swap places. The
 * helpers build one-cell rows and wrap them as record lists; a log records the model's signals and
 * replays them on its own copy of the keys. Most tests apply a first list, attach the log, apply a
 * second list and compare the log with the expected reports. Lists may also come with an origin
 * (serial, basis and places), and the reports must then be the same as without it.
 */
#include "support/test_registry.h"
#include "ui/lobby/lobby_table.h"
#include "ui/lobby/lobby_table_model.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using room_lobby_screen::LobbyRow;

namespace {

// Rows made with the same key and the default text compare equal, so a test changes a row by
// giving it another text.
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

// The row maker hands back the record as it is and ignores the mark. A redraw reported for a
// changed mark therefore cannot come from a difference between the made rows.
std::shared_ptr<LobbyRecordRows<LobbyRow>> modelList(const QList<LobbyRow>& rows, std::vector<quint8> marks = {},
                                                     quint64 look = 0)
{
    return std::make_shared<LobbyRecordRows<LobbyRow>>(
        rows, std::move(marks), [](const LobbyRow& row, quint8) { return row; }, look);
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
        // The copy starts from the rows the model holds now, so a log must be created after the
        // list it is to start from has been applied. Signals sent before that are not in it.
        viewKeys = keysNow();
        connect(model, &QAbstractItemModel::modelReset, this, [this] { viewKeys = keysNow(); });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
            // Both ends of the range are included: "removed 1-3" takes out 3 - 1 + 1 = 3 keys.
            viewKeys.remove(first, last - first + 1);
            // Once false this stays false, so a mismatch halfway through an update is still seen
            // when later signals bring the two lists together again.
            viewFollowed = viewFollowed && viewKeys == keysNow();
        });
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
            // Inserting upwards from the first row puts each key straight at its final place. The
            // keys are read from the model, which must hold the new rows by the time the signal
            // comes.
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
    // Not owned. The tests declare a log after its model, so the log is destroyed first.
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
        // The log was attached to an empty model, so the whole first list arrives as one insertion
        // and not as a reset.
        model.apply(modelRows({"a", "b", "c"}));
        QCOMPARE(log.lines, QStringList{"inserted 0-2"});
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.indexOf(QStringLiteral("c")), 2);
        QCOMPARE(model.data(model.index(1), LobbyTableModel::KeyRole).toString(), QStringLiteral("b"));
    }

    // The row numbers in the expected reports count in the list as it stands when that signal
    // comes, not in the list before or after the whole update.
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
        // Numbers shift as rows leave: a goes from row 0 and leaves b c d e, c then stands at row
        // 1 and leaves b d e, and e then stands at row 2.
        QTest::newRow("runs removed one by one") << QStringList{"a", "b", "c", "d", "e"} << QStringList{"b", "d"}
                                                 << QStringList{"removed 0-0", "removed 1-1", "removed 2-2"};
        // x goes in at row 0, which moves d to row 2. b and c go in there as one run, 2-3, and y
        // follows d at row 5.
        QTest::newRow("new rows where they belong") << QStringList{"a", "d"} << QStringList{"x", "a", "b", "c", "d", "y"}
                                                    << QStringList{"inserted 0-0", "inserted 2-3", "inserted 5-5"};
        QTest::newRow("one leaves, one comes") << QStringList{"a", "b", "c"} << QStringList{"a", "c", "z"}
                                               << QStringList{"removed 1-1", "inserted 2-2"};
        QTest::newRow("all new") << QStringList{"a", "b"} << QStringList{"c"}
                                 << QStringList{"removed 0-1", "inserted 0-0"};
        QTest::newRow("all gone") << QStringList{"a", "b"} << QStringList{} << QStringList{"removed 0-1"};
        // The list is worked through from front to back, and in each gap the old rows leave before
        // the new ones come. After a gives way to x, c stands at row 2; y and z take rows 2-3; e
        // is then at row 5, and w ends up at row 6.
        QTest::newRow("runs that leave and come between staying rows")
            << QStringList{"a", "b", "c", "d", "e", "f"} << QStringList{"x", "b", "y", "z", "d", "f", "w"}
            << QStringList{"removed 0-0", "inserted 0-0", "removed 2-2", "inserted 2-3", "removed 5-5", "inserted 6-6"};
        // b could have stayed, but the rows that remain are not in their old order, so no mix of
        // removals and insertions is tried.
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
        // Attached after the first list, so the log holds the reports of the second update alone.
        ModelLog log(&model);
        model.apply(modelRows(after));
        QCOMPARE(log.lines, reported);
        QCOMPARE(modelKeys(model), after);
        QVERIFY(log.viewFollowed);
        QCOMPARE(log.viewKeys, after);
        // The lookup by key must be right for the new places too, including after a reset.
        for (qsizetype i = 0; i < after.size(); ++i)
            QCOMPARE(model.indexOf(after.at(i)), int(i));
    }

    // Seeded random updates, rows leaving, coming, changing and being marked anywhere: a
    // view that follows the reports holds the model's rows after each of them, and a
    // model told the link's places reports just what one laying the lists by id does.
    void randomUpdatesFollowedByAView()
    {
        // The fixed seed gives the same 300 rounds on each run, so a failure can be repeated.
        QRandomGenerator rng(20261028);
        LobbyTableModel model;
        LobbyTableModel byPlaces;
        QList<LobbyRow> held;
        int next = 0;
        for (int round = 0; round < 300; ++round) {
            ModelLog log(&model);
            ModelLog placeLog(&byPlaces);
            QStringList after;
            // About three in four rows stay, in their old order. Since no staying rows swap
            // places, a reset in this test would be an error.
            for (const LobbyRow& row : std::as_const(held))
                if (rng.bounded(4) != 0)
                    after << row.key;
            // Between 0 and 11 newcomers per round. The counter gives them keys that were not used
            // before, so a row that left does not come back.
            for (int n = rng.bounded(0, 12); n > 0; --n)
                after.insert(rng.bounded(int(after.size()) + 1), QString::number(next++));
            QList<LobbyRow> rows;
            std::vector<quint8> marks;
            QList<qint32> from;  // as the link tells them: a record taken over unchanged keeps its place
            for (const QString& key : std::as_const(after)) {
                // About one row in five gets a text that names the round. The others get "a", so a
                // row changed in an earlier round usually changes back, which counts as a change
                // as well.
                rows << modelRow(key, rng.bounded(5) == 0 ? QStringLiteral("changed %1").arg(round) : QStringLiteral("a"));
                marks.push_back(rng.bounded(6) == 0 ? LobbyTableRows::kSelected : 0);
                // A place is told only if the record is equal to the one held. Marks are not part
                // of that comparison, so a record whose mark alone changed keeps its place and the
                // model has to notice the mark itself.
                const auto was = std::find_if(held.cbegin(), held.cend(), [&key](const LobbyRow& row) { return row.key == key; });
                from << (was != held.cend() && *was == rows.last() ? qint32(was - held.cbegin()) : -1);
            }
            model.apply(modelList(rows, marks));
            // The serials form a chain: round 0 lays list 1 on basis 0, round 1 lays list 2 on
            // basis 1, so the basis names the list laid just before.
            byPlaces.apply(modelList(rows, marks), LobbyListOrigin{quint64(round) + 1, quint64(round), from});
            QVERIFY(log.viewFollowed);
            QCOMPARE(log.viewKeys, after);
            QCOMPARE(model.rows(), rows);
            QVERIFY(!log.lines.contains(QStringLiteral("reset")));
            QCOMPARE(placeLog.lines, log.lines);
            QVERIFY(placeLog.viewFollowed);
            for (qsizetype i = 0; i < after.size(); ++i) {
                QCOMPARE(model.indexOf(after.at(i)), int(i));
                QCOMPARE(byPlaces.indexOf(after.at(i)), int(i));
            }
            // Keys that left must be gone from the lookup, not left pointing at another row.
            for (const LobbyRow& row : std::as_const(held))
                if (!after.contains(row.key))
                    QCOMPARE(model.indexOf(row.key), -1);
            held = rows;
        }
    }

    void onlyChangedRowsAreReported()
    {
        LobbyTableModel model;
        QList<LobbyRow> rows = modelRows({"a", "b", "c", "d", "e"});
        model.apply(rows);
        ModelLog log(&model);
        // Rows 1 and 2 are neighbours and share one report; row 4 stands apart and gets its own.
        // The keys are the same, so nothing is removed or inserted.
        rows[1] = modelRow(QStringLiteral("b"), QStringLiteral("changed"));
        rows[2] = modelRow(QStringLiteral("c"), QStringLiteral("changed"));
        rows[4] = modelRow(QStringLiteral("e"), QStringLiteral("changed"));
        model.apply(rows);
        QCOMPARE(log.lines, (QStringList{"changed 1-2", "changed 4-4"}));
        QCOMPARE(model.row(2).cells.first().text(), QStringLiteral("changed"));
        QCOMPARE(model.data(model.index(4)).toString(), QStringLiteral("changed"));
    }

    // Changes are reported after the moves and in the new numbering: b leaves from row 1, d comes
    // in at row 2, and c, which was at row 2 before, is reported as changed at row 1.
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

    // The link's places give the same reports and rows as laying the list by id; places
    // that do not fit the held list (another list's, past its end, given twice) are not
    // trusted. "c*": c's text changed, so the link read it anew (-1).
    void placesFromTheLink_data()
    {
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QList<qint32>>("from");
        QTest::addColumn<int>("basis");
        const QStringList after{"a", "c*", "e", "d"};
        // The held list is a b c d with serial 1. a and d are taken over from places 0 and 3, c
        // was read anew and e is a newcomer, so both have -1.
        QTest::newRow("places in the held list") << after << QList<qint32>{0, -1, -1, 3} << 1;
        QTest::newRow("places in another list") << after << QList<qint32>{3, 2, 1, 0} << 7;
        QTest::newRow("a place past the held list") << after << QList<qint32>{0, 9, -1, 3} << 1;
        QTest::newRow("a place given twice") << after << QList<qint32>{0, 0, -1, 3} << 1;
        // The places are right, but d now stands before b, so taking them over must still end in
        // the same reports as rows that change places.
        QTest::newRow("staying rows out of order") << QStringList{"d", "b"} << QList<qint32>{3, 1} << 1;
        // e comes twice, and both entries are marked as read anew. The places do not show the
        // repeat, so the model has to find it by key and keep the first e.
        QTest::newRow("a record read anew twice") << QStringList{"a", "e", "c*", "e*", "d"}
                                                  << QList<qint32>{0, -1, -1, -1, 3} << 1;
    }
    void placesFromTheLink()
    {
        QFETCH(QStringList, after);
        QFETCH(QList<qint32>, from);
        QFETCH(int, basis);
        const QList<LobbyRow> first = modelRows({"a", "b", "c", "d"});
        QList<LobbyRow> second;
        // The star is a sign for the test alone: it is cut from the key and gives the row another
        // text.
        for (const QString& key : after)
            second << (key.endsWith(u'*') ? modelRow(key.chopped(1), QStringLiteral("changed")) : modelRow(key));
        LobbyTableModel byIds;
        LobbyTableModel byPlaces;
        byIds.apply(first);
        byPlaces.apply(modelList(first), LobbyListOrigin{1, 0, {}});
        ModelLog idLog(&byIds);
        ModelLog placeLog(&byPlaces);
        byIds.apply(second);
        byPlaces.apply(modelList(second), LobbyListOrigin{2, quint64(basis), from});
        QCOMPARE(placeLog.lines, idLog.lines);
        QCOMPARE(byPlaces.rows(), byIds.rows());
        QVERIFY(placeLog.viewFollowed);
        // The loop runs over the rows held and not over the list passed in, which is longer when
        // it has a key twice.
        for (int i = 0; i < byIds.rowCount(); ++i)
            QCOMPARE(byPlaces.indexOf(byIds.key(i)), i);
    }

    // By the link's word a record it took over is the one held: only a change of its marks,
    // or of what every row is made with, redraws it.
    void marksAndLookOfRecordsTakenOver()
    {
        const QList<LobbyRow> rows = modelRows({"a", "b", "c", "d"});
        LobbyTableModel model;
        model.apply(modelList(rows, {0, 0, 0, 0}), LobbyListOrigin{1, 0, {}});
        ModelLog log(&model);
        // This list gives no places, and the records are equal; the new marks on rows 1 and 2 are
        // what gives "changed 1-2". The next list, with places and the same marks, adds no report,
        // and the last one differs only in its look value, 5 for 0, which redraws rows 0-3.
        model.apply(modelList(rows, {0, LobbyTableRows::kSelected, LobbyTableRows::kSelected, 0}),
                    LobbyListOrigin{1, 0, {}});
        model.apply(modelList(rows, {0, LobbyTableRows::kSelected, LobbyTableRows::kSelected, 0}),
                    LobbyListOrigin{2, 1, {0, 1, 2, 3}});
        model.apply(modelList(rows, {0, LobbyTableRows::kSelected, LobbyTableRows::kSelected, 0}, 5),
                    LobbyListOrigin{3, 2, {0, 1, 2, 3}});
        QCOMPARE(log.lines, (QStringList{"changed 1-2", "changed 0-3"}));
    }

    // Ten thousand records laid and laid again with a tenth of them replaced make no row;
    // a view makes the rows it draws.
    void rowsAreMadeWhenDrawn()
    {
        // Counts the calls of the row maker. The lists hold a reference to it, so it is declared
        // before the table that keeps them.
        int made = 0;
        const auto list = [&made](const QList<LobbyRow>& rows) {
            return std::make_shared<LobbyRecordRows<LobbyRow>>(rows, std::vector<quint8>{},
                                                               [&made](const LobbyRow& row, quint8) {
                                                                   ++made;
                                                                   return row;
                                                               });
        };
        QList<LobbyRow> rows;
        for (int i = 0; i < 10'000; ++i)
            rows << modelRow(QString::number(i));
        LobbyTable table;
        table.setColumns({{QStringLiteral("名")}, {1}});
        // Makes the table 20 row heights tall, the base of the limit checked after drawing.
        table.resize(300, 20 * LobbyTable::kRowHeight);
        table.model()->apply(list(rows), LobbyListOrigin{1, 0, {}});
        QList<LobbyRow> next;
        QList<qint32> from;
        // In each ten records a newcomer is put before the one ending in 3 and the one ending in 7
        // is left out. That is 1,000 in and 1,000 out, so the list stays at 10,000. The places
        // follow the same pattern: -1 and then i, nothing, or just i.
        for (int i = 0; i < rows.size(); ++i) {
            if (i % 10 == 3)
                next << modelRow(QStringLiteral("new %1").arg(i));
            if (i % 10 != 7)
                next << rows.at(i);
            from << (i % 10 == 3 ? QList<qint32>{-1, i} : i % 10 == 7 ? QList<qint32>{} : QList<qint32>{i});
        }
        table.model()->apply(list(next), LobbyListOrigin{2, 1, from});
        QCOMPARE(table.model()->rowCount(), int(next.size()));
        QCOMPARE(made, 0);
        // Grabbing the widget paints it, which is the first need for made rows. The limit of 60
        // leaves room for rows being asked for more than once per paint, yet lies far below the
        // 10,000 in the list.
        table.grab();
        QVERIFY2(made > 0 && made <= 3 * 20, qPrintable(QString::number(made)));
        QCOMPARE(table.model()->key(3), QStringLiteral("new 3"));
    }

    // The second a is dropped together with its text "2", so the model holds two rows and b stands
    // at row 1. Without this a key would have two places and the lookup could not name one.
    void duplicateKeysKeepTheFirst()
    {
        LobbyTableModel model;
        model.apply({modelRow(QStringLiteral("a"), QStringLiteral("1")), modelRow(QStringLiteral("b")),
                     modelRow(QStringLiteral("a"), QStringLiteral("2"))});
        QCOMPARE(modelKeys(model), (QStringList{"a", "b"}));
        QCOMPARE(model.row(0).cells.first().text(), QStringLiteral("1"));
        QCOMPARE(model.indexOf(QStringLiteral("b")), 1);
        QCOMPARE(model.indexOf(QStringLiteral("a")), 0);
    }
};

KORVANE_TEST(TestLobbyTableModel)
#include "test_lobby_table_model.moc"
