#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "support/unanswered_as_before.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"
#include "util/store/desktop_local_storage.h"
#include "util/store/mail_unanswered_store.h"
#include "util/store/store_change_kinds.h"

#include <QDir>
#include <QFile>

#include <QTest>

using namespace Qt::StringLiterals;
using mail_unanswered_store::Answer;
using mail_unanswered_store::Row;

namespace {

QString fingerprint(int n)
{
    return QString::number(n, 16).rightJustified(64, u'0');
}

// "<n>:<moves>" per row, to compare.
QStringList shownRows(const QList<Row>& rows)
{
    QStringList out;
    for (const Row& r : rows)
        out << QString::number(r.row.toULongLong(nullptr, 16)) + u':' + QString::number(r.moves);
    return out;
}

}  // namespace

class TestMailUnansweredStore : public QObject {
    Q_OBJECT
private slots:
    // What another copy or a damaged file left is read as far as it makes rows; the rest
    // is dropped, never a failure.
    void readsWhatMakesRows_data()
    {
        const QString a = fingerprint(1);
        const QString b = fingerprint(2);
        QTest::addColumn<QString>("stored");  // "-" for none
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("missing") << u"-"_s << QStringList();
        QTest::newRow("empty text") << QString() << QStringList();
        QTest::newRow("not json") << u"[{\"row\":"_s << QStringList();
        QTest::newRow("an object") << u"{\"row\":\"%1\",\"moves\":3}"_s.arg(a) << QStringList();
        QTest::newRow("rows in order")
            << u"[{\"row\":\"%1\",\"moves\":3},{\"row\":\"%2\",\"moves\":-1}]"_s.arg(a, b) << QStringList{u"1:3"_s, u"2:-1"_s};
        QTest::newRow("the latest of a repeated row")
            << u"[{\"row\":\"%1\",\"moves\":3},{\"row\":\"%2\",\"moves\":0},{\"row\":\"%1\",\"moves\":5}]"_s.arg(a, b)
            << QStringList{u"2:0"_s, u"1:5"_s};
        QTest::newRow("entries that are no rows")
            << u"[1,null,\"%1\",[\"%1\",3],{\"row\":7,\"moves\":3},{\"row\":\"%1\"},{\"row\":\"%1\",\"moves\":3.0},"
               u"{\"row\":\"%1\",\"moves\":\"3\"},{\"row\":\"ABC\",\"moves\":3},{\"row\":\"xyz\",\"moves\":3},"
               u"{\"row\":\"\",\"moves\":3},{\"row\":\"0%1\",\"moves\":3},{\"row\":\"%1\",\"moves\":-2},"
               u"{\"row\":\"%1\",\"moves\":100001},{\"row\":\"%1\",\"moves\":18446744073709551615},"
               u"{\"row\":\"%2\",\"moves\":100000}]"_s.arg(a, b)
            << QStringList{u"2:100000"_s};
        QTest::newRow("far too long a text")
            << u"[{\"row\":\"%1\",\"moves\":3}]"_s.arg(a) + QString(400'000, u' ') << QStringList();
    }
    void readsWhatMakesRows()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, rows);
        StoreSandbox box;
        if (stored != u"-"_s)
            DesktopLocalStorage::setValue(u"kv_mail_unanswered:太郎"_s, stored);
        QCOMPARE(shownRows(mail_unanswered_store::load(u"太郎"_s)), rows);
    }

    // Each member has its own list under the trimmed name; a row remembered again moves to
    // the newest place with its new count; forgetting the last row leaves no key.
    void keptPerMember()
    {
        StoreSandbox box;
        unanswered_as_before::remember(u" 太郎 "_s, {fingerprint(1), 4});
        unanswered_as_before::remember(u"太郎"_s, {fingerprint(2), -1});
        unanswered_as_before::remember(u"太郎"_s, {fingerprint(1), 6});
        unanswered_as_before::remember(u""_s, {fingerprint(9), -1});
        QCOMPARE(shownRows(mail_unanswered_store::load(u"太郎"_s)), (QStringList{u"2:-1"_s, u"1:6"_s}));
        QCOMPARE(mail_unanswered_store::load(u"次郎"_s), QList<Row>());
        QCOMPARE(shownRows(mail_unanswered_store::load(u"  "_s)), QStringList{u"9:-1"_s});
        QCOMPARE(DesktopLocalStorage::value(u"kv_mail_unanswered:_"_s),
                 u"[{\"row\":\"%1\",\"moves\":-1}]"_s.arg(fingerprint(9)));

        unanswered_as_before::forget(u"太郎"_s, fingerprint(1));
        unanswered_as_before::forget(u"太郎"_s, fingerprint(3));
        QCOMPARE(shownRows(mail_unanswered_store::load(u"太郎"_s)), QStringList{u"2:-1"_s});
        unanswered_as_before::forget(u"太郎"_s, fingerprint(2));
        QVERIFY(!DesktopLocalStorage::value(u"kv_mail_unanswered:太郎"_s));
        QCOMPARE(mail_unanswered_store::load(u""_s).size(), 1);
    }

    // As many entries as a full queue and the rows a run let go are kept, the oldest going
    // first beyond them: a list of 2,006 reads as its newest 2,000, and one more pushes out
    // the oldest.
    void asManyAsAQueueAndARunHold()
    {
        StoreSandbox box;
        QStringList entries;
        QStringList rows;
        for (int n = 1; n <= 2'006; ++n) {
            entries << u"{\"row\":\"%1\",\"moves\":%2}"_s.arg(fingerprint(n)).arg(n);
            rows << u"%1:%1"_s.arg(n);
        }
        DesktopLocalStorage::setValue(u"kv_mail_unanswered:太郎"_s, u'[' + entries.join(u',') + u']');
        QCOMPARE(shownRows(mail_unanswered_store::load(u"太郎"_s)), rows.mid(6));

        unanswered_as_before::remember(u"太郎"_s, {fingerprint(3'000), 3});
        const QStringList kept = shownRows(mail_unanswered_store::load(u"太郎"_s));
        QCOMPARE(kept.size(), 2'000);
        QCOMPARE(kept.first(), u"8:8"_s);
        QCOMPARE(kept.last(), u"3000:3"_s);
    }

    // Entries with a mark are counted, never merged by their fingerprint: two requests of
    // one action are two entries. A change puts entries in place of those of their names,
    // gives answers only to entries still held, and spends by name; entries named by their
    // fingerprint, as earlier copies wrote them, take no answer.
    void entriesByTheirMarks()
    {
        StoreSandbox box;
        const QString a = fingerprint(1);
        DesktopLocalStorage::setValue(u"kv_mail_unanswered:太郎"_s, u"[{\"row\":\"%1\",\"moves\":3}]"_s.arg(a));
        QVERIFY(mail_unanswered_store::change(u"太郎"_s, {{{a, 5, u"00a1"_s}, {a, 5, u"00a2"_s}}, {}, {}}));
        QCOMPARE(mail_unanswered_store::load(u"太郎"_s),
                 (QList<Row>{{a, 3}, {a, 5, u"00a1"_s}, {a, 5, u"00a2"_s}}));
        QVERIFY(mail_unanswered_store::change(
            u"太郎"_s, {{{a, 6, u"00a2"_s}},
                        {{u"00a1"_s, Answer::taken}, {u"00a2"_s, Answer::refused}, {u"00a9"_s, Answer::taken}, {a, Answer::taken}},
                        {}}));
        QCOMPARE(mail_unanswered_store::load(u"太郎"_s),
                 (QList<Row>{{a, 3}, {a, 5, u"00a1"_s, Answer::taken}, {a, 6, u"00a2"_s, Answer::refused}}));
        QCOMPARE(DesktopLocalStorage::value(u"kv_mail_unanswered:太郎"_s),
                 u"[{\"row\":\"%1\",\"moves\":3},{\"row\":\"%1\",\"moves\":5,\"id\":\"00a1\",\"answer\":\"taken\"},"
                 u"{\"row\":\"%1\",\"moves\":6,\"id\":\"00a2\",\"answer\":\"refused\"}]"_s.arg(a));
        QVERIFY(mail_unanswered_store::change(u"太郎"_s, {{}, {}, {u"00a1"_s, a}}));
        QCOMPARE(mail_unanswered_store::load(u"太郎"_s), (QList<Row>{{a, 6, u"00a2"_s, Answer::refused}}));
        QVERIFY(unanswered_as_before::forget(u"太郎"_s, u"00a2"_s));
        QVERIFY(!DesktopLocalStorage::value(u"kv_mail_unanswered:太郎"_s));

        // Not a change: a mark or a name that is none, an answer of none.
        QVERIFY(!mail_unanswered_store::change(u"太郎"_s, {{{a, 5, u"XY"_s}}, {}, {}}));
        QVERIFY(!mail_unanswered_store::change(u"太郎"_s, {{}, {{u"00a1"_s, Answer::none}}, {}}));
        QVERIFY(!mail_unanswered_store::change(u"太郎"_s, {{}, {}, {u"-"_s}}));
        QVERIFY(mail_unanswered_store::newId() != mail_unanswered_store::newId());
        QCOMPARE(mail_unanswered_store::newId().size(), 16);
    }

    // Entries another copy wrote are read as far as they make entries: a mark that is none
    // drops the entry, an answer this program does not know reads as none.
    void readsMarksAndAnswers_data()
    {
        const QString a = fingerprint(1);
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("answer");
        QTest::newRow("taken") << u"[{\"row\":\"%1\",\"moves\":3,\"id\":\"0f\",\"answer\":\"taken\"}]"_s.arg(a) << 1 << 1;
        QTest::newRow("refused") << u"[{\"row\":\"%1\",\"moves\":3,\"id\":\"0f\",\"answer\":\"refused\"}]"_s.arg(a) << 1 << 2;
        QTest::newRow("an answer unknown") << u"[{\"row\":\"%1\",\"moves\":3,\"id\":\"0f\",\"answer\":\"lost\"}]"_s.arg(a) << 1 << 0;
        QTest::newRow("an answer without a mark") << u"[{\"row\":\"%1\",\"moves\":3,\"answer\":\"taken\"}]"_s.arg(a) << 1 << 0;
        QTest::newRow("a mark that is none") << u"[{\"row\":\"%1\",\"moves\":3,\"id\":\"0G\"}]"_s.arg(a) << 0 << 0;
        QTest::newRow("a mark of no text") << u"[{\"row\":\"%1\",\"moves\":3,\"id\":15}]"_s.arg(a) << 0 << 0;
    }
    void readsMarksAndAnswers()
    {
        QFETCH(QString, stored);
        QFETCH(int, count);
        QFETCH(int, answer);
        StoreSandbox box;
        DesktopLocalStorage::setValue(u"kv_mail_unanswered:太郎"_s, stored);
        const QList<Row> rows = mail_unanswered_store::load(u"太郎"_s);
        QCOMPARE(rows.size(), count);
        if (count > 0)
            QCOMPARE(int(rows.first().answer), answer);
    }

    // Each change is made on what the store holds: a list another copy wrote (in the format
    // of earlier versions too) keeps its rows when this one adds or removes its own.
    void changesKeepWhatOthersStored()
    {
        StoreSandbox box;
        DesktopLocalStorage::setValue(u"kv_mail_unanswered:太郎"_s,
                                      u"[{\"row\":\"%1\",\"moves\":3}]"_s.arg(fingerprint(1)));
        unanswered_as_before::remember(u"太郎"_s, {fingerprint(2), 5});
        // Another copy adds its row between this copy's changes.
        const QString written = u"[{\"row\":\"%1\",\"moves\":3},{\"row\":\"%2\",\"moves\":5},"
                                u"{\"row\":\"%3\",\"moves\":7}]"_s.arg(fingerprint(1), fingerprint(2), fingerprint(3));
        QVERIFY(box.writeStore(kvjson::dumpBytes(Json{{"kv_mail_unanswered:太郎", kvjson::fromQString(written)}})));
        QCOMPARE(mail_unanswered_store::load(u"太郎"_s).size(), 3);
        unanswered_as_before::forget(u"太郎"_s, fingerprint(2));
        unanswered_as_before::remember(u"太郎"_s, {fingerprint(4), -1});
        QCOMPARE(shownRows(mail_unanswered_store::load(u"太郎"_s)), (QStringList{u"1:3"_s, u"3:7"_s, u"4:-1"_s}));
    }

    // Without a store (the test runner's own setting) nothing is kept and nothing fails;
    // a change answers that it can never be made, as for a fingerprint that is none.
    void withoutAStore()
    {
        const Row entry{fingerprint(1), 2, u"00a1"_s};
        QVERIFY(!mail_unanswered_store::change(u"太郎"_s, {{entry}, {}, {}}));
        QCOMPARE(mail_unanswered_store::load(u"太郎"_s), QList<Row>());
        StoreSandbox box;
        QVERIFY(!mail_unanswered_store::change(u"太郎"_s, {{{u"XYZ"_s, 2}}, {}, {}}));
        QVERIFY(mail_unanswered_store::change(u"太郎"_s, {{entry}, {}, {}}));
        QVERIFY(mail_unanswered_store::change(u"太郎"_s, {{}, {}, {entry.key()}}));
        QCOMPARE(mail_unanswered_store::load(u"太郎"_s), QList<Row>());
    }

    // A change that finds the file unreadable for a moment is not refused: it waits, is
    // read as made once the file reads, and lands a second later, in order. A stale entry
    // never outlives its forget.
    void aChangeOnAnUnreadableFileWaits()
    {
        ManualClock clock;
        StoreSandbox box;
        QVERIFY(unanswered_as_before::remember(u"太郎"_s, {fingerprint(1), 4}));
        QVERIFY(unanswered_as_before::remember(u"太郎"_s, {fingerprint(2), 6}));
        const QString aside = box.path(u"aside"_s);
        QVERIFY(QFile::rename(box.storeFile(), aside));
        QVERIFY(QDir().mkdir(box.storeFile()));
        QVERIFY(unanswered_as_before::forget(u"太郎"_s, fingerprint(1)));
        QVERIFY(unanswered_as_before::remember(u"太郎"_s, {fingerprint(3), 8}));
        QVERIFY(unanswered_as_before::forget(u"太郎"_s, fingerprint(3)));
        QVERIFY(unanswered_as_before::remember(u"太郎"_s, {fingerprint(4), -1}));
        QCOMPARE(mail_unanswered_store::load(u"太郎"_s), QList<Row>());

        QVERIFY(QDir().rmdir(box.storeFile()));
        QVERIFY(QFile::rename(aside, box.storeFile()));
        QCOMPARE(shownRows(mail_unanswered_store::load(u"太郎"_s)), (QStringList{u"2:6"_s, u"4:-1"_s}));
        clock.advance(1000);
        const QByteArray landed = kvjson::dumpBytes(Json{{"kv_mail_unanswered:太郎",
            kvjson::fromQString(u"[{\"row\":\"%1\",\"moves\":6},{\"row\":\"%2\",\"moves\":-1}]"_s.arg(
                fingerprint(2), fingerprint(4)))}});
        QCOMPARE(box.readStore(), landed);
    }

    // A change that waited decides its row's entry alone: it gives way where another copy
    // changed that entry since it was made, and keeps that copy's other rows.
    void aWaitingChangeGivesWayToAnotherCopysNewerEntry_data()
    {
        QTest::addColumn<bool>("forgetting");  // this copy forgets row 1, else remembers it with 9
        QTest::addColumn<QString>("written");  // the list as another copy leaves it
        QTest::addColumn<QStringList>("landed");
        QTest::newRow("a forget after a newer remember") << true << u"1:7 2:5"_s << QStringList{u"1:7"_s, u"2:5"_s};
        QTest::newRow("a remember after a newer forget") << false << u"2:5"_s << QStringList{u"2:5"_s};
        QTest::newRow("a forget beside another row") << true << u"1:3 2:5"_s << QStringList{u"2:5"_s};
        QTest::newRow("a remember beside another row") << false << u"1:3 2:5"_s << QStringList{u"2:5"_s, u"1:9"_s};
    }
    void aWaitingChangeGivesWayToAnotherCopysNewerEntry()
    {
        QFETCH(bool, forgetting);
        QFETCH(QString, written);
        QFETCH(QStringList, landed);
        ManualClock clock;
        StoreSandbox box;
        QVERIFY(unanswered_as_before::remember(u"太郎"_s, {fingerprint(1), 3}));
        StoreOtherCopy other(box, u"kv_other"_s);
        QVERIFY(other.holding());
        if (forgetting)
            QVERIFY(unanswered_as_before::forget(u"太郎"_s, fingerprint(1)));
        else
            QVERIFY(unanswered_as_before::remember(u"太郎"_s, {fingerprint(1), 9}));
        QVERIFY(other.letGo());
        QVERIFY(other.finished());

        Json list = Json::array();
        for (const QString& row : written.split(u' ')) {
            const QStringList parts = row.split(u':');
            list.push_back(Json{{"row", kvjson::fromQString(fingerprint(parts[0].toInt()))}, {"moves", parts[1].toInt()}});
        }
        QVERIFY(box.writeStore(kvjson::dumpBytes(Json{{"kv_mail_unanswered:太郎", kvjson::dump(list)}})));
        clock.advance(30);
        QCOMPARE(shownRows(mail_unanswered_store::load(u"太郎"_s)), landed);
    }

    // A change of several entries that waits for another copy's lock is made on what that
    // copy wrote meanwhile, each part on its own entries: its new entry is added, its answer
    // goes only to an entry still held, its spent entry goes. Its kind is found by the kept
    // file's reader.
    void aWaitingChangeOfSeveralEntries()
    {
        ManualClock clock;
        StoreSandbox box;
        const QString a = fingerprint(1);
        QVERIFY(mail_unanswered_store::change(u"太郎"_s, {{{a, 3, u"0001"_s}, {a, 4, u"0002"_s}}, {}, {}}));
        StoreOtherCopy other(box, u"kv_other"_s);
        QVERIFY(other.holding());
        QVERIFY(mail_unanswered_store::change(u"太郎"_s, {{{a, 5, u"0003"_s}},
                                                          {{u"0001"_s, Answer::taken}, {u"0002"_s, Answer::taken}},
                                                          {u"0002"_s}}));
        QCOMPARE(mail_unanswered_store::load(u"太郎"_s),
                 (QList<Row>{{a, 3, u"0001"_s, Answer::taken}, {a, 5, u"0003"_s}}));
        QVERIFY(other.letGo());
        QVERIFY(other.finished());
        // The other copy spent the first and kept the second.
        const QString written = u"[{\"row\":\"%1\",\"moves\":4,\"id\":\"0002\"}]"_s.arg(a);
        QVERIFY(box.writeStore(kvjson::dumpBytes(Json{{"kv_mail_unanswered:太郎", kvjson::fromQString(written)}})));
        clock.advance(30);
        QCOMPARE(mail_unanswered_store::load(u"太郎"_s), (QList<Row>{{a, 5, u"0003"_s}}));
        QVERIFY(store_change_kinds::find("mail_unanswered_change") == &mail_unanswered_store::changeKind());
    }
};

KORVANE_TEST(TestMailUnansweredStore)
#include "test_mail_unanswered_store.moc"
