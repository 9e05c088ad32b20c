/*
 * Checks a slot that holds one line, made of signal connections and a closer to run when the line
 * ends. Replacing the line, dropping it and destroying the slot each have to run the closer
 * exactly once. Real QObject signals show whether the connections were cut.
 */
#include "net/game/kv_line_slot_322.h"
#include "support/test_registry.h"

#include <QObject>
#include <QTest>

class TestKvLineSlot322 : public QObject {
    Q_OBJECT
private slots:
    // Putting a line in cuts the previous one off, then closes it.
    void putReplacesTheLine()
    {
        QObject first;
        QObject second;
        QStringList seen;
        QStringList closed;
        // Declared after the lists its closers write to, so it is destroyed before them.
        KvLineSlot322 slot;
        slot.put({connect(&first, &QObject::objectNameChanged, this, [&](const QString& n) { seen << n; })},
                 [&] { closed << QStringLiteral("first"); });
        first.setObjectName(QStringLiteral("a"));
        slot.put({connect(&second, &QObject::objectNameChanged, this, [&](const QString& n) { seen << n; })},
                 [&] { closed << QStringLiteral("second"); });
        // The first object still emits, but its connection is gone, so "late" must not appear in
        // the list.
        first.setObjectName(QStringLiteral("late"));
        second.setObjectName(QStringLiteral("b"));
        QCOMPARE(seen, QStringList({"a", "b"}));
        QCOMPARE(closed, QStringList({"first"}));
        QVERIFY(slot.holds());
        slot.drop();
        QVERIFY(!slot.holds());
        second.setObjectName(QStringLiteral("after"));
        QCOMPARE(seen, QStringList({"a", "b"}));
        QCOMPARE(closed, QStringList({"first", "second"}));
        // Dropping an empty slot does nothing, so the count stays at 2.
        slot.drop();
        QCOMPARE(closed.size(), 2);
    }

    // The slot is empty before the closer runs, so a closer that leads back to the slot
    // finds nothing to close twice.
    void dropEmptiesBeforeClosing()
    {
        KvLineSlot322 slot;
        int closes = 0;
        bool heldWhileClosing = true;
        slot.put({}, [&] {
            ++closes;
            heldWhileClosing = slot.holds();
            // Without the emptying first, this nested drop would run the closer again.
            slot.drop();
        });
        slot.drop();
        QCOMPARE(closes, 1);
        QVERIFY(!heldWhileClosing);
    }

    void goingAwayClosesTheLine()
    {
        // Lives outside the block because the closer writes to it from the slot's destructor.
        int closes = 0;
        {
            KvLineSlot322 slot;
            slot.put({}, [&] { ++closes; });
        }
        QCOMPARE(closes, 1);
    }
};

KORVANE_TEST(TestKvLineSlot322)
#include "test_kv_line_slot_322.moc"
