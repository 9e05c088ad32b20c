#include "net/mail/mail_queue_data.h"
#include "net/mail/mail_queue_reader.h"
#include "net/mail/mail_send_queue.h"
#include "support/await_outcome.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QSet>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace mail_room_screen;

namespace {

MailQueueItem mrMail(const QString& title)
{
    return queueItem(MailDraft{u"花子"_s, title, title + u"の本文"_s, 0});
}

MailSendQueue mrRows(const QStringList& titles)
{
    MailSendQueue rows;
    for (const QString& title : titles)
        rows << mrMail(title);
    return rows;
}

QList<MailRowText> mrTexts(const MailSendQueue& rows)
{
    QList<MailRowText> texts;
    for (const MailQueueItem& row : rows)
        texts << mailRowText(*row);
    return texts;
}

QStringList mrTitles(const MailSendQueue& rows)
{
    QStringList titles;
    for (const MailQueueItem& row : rows)
        titles << std::get<MailDraft>(*row).title;
    return titles;
}

}  // namespace

// The server's queue read into rows a share a turn, and the room's queue merged with it by
// the rows' texts.
class TestMailQueueReader : public QObject {
    Q_OBJECT
private slots:
    // Each item that is a row becomes one, with the text the room writes for it; other
    // items are left out, the order kept; a long queue is read over several turns.
    void readsRowsInTurns()
    {
        QObject context;
        MailQueueData data;
        QStringList titles;
        for (int i = 0; i < 600; ++i) {
            if (i % 3 == 2) {
                data.items << Json{{"kind", "note"}, {"title", "x"}};
                continue;
            }
            titles << QString::number(i);
            // Written by another writer: the keys in another order.
            Json item = draftToJson(*mrMail(titles.last()));
            data.items << Json{{"game_id", item["game_id"]}, {"body", item["body"]}, {"title", item["title"]},
                               {"to", item["to"]}, {"kind", "mail"}};
        }
        data.compose = Json{{"title", "題"}};
        const Pending<MailStoredQueue> reading = readStoredQueue(&context, data);
        QVERIFY(!reading.isDone());
        const auto read = awaitOutcome(reading);
        QVERIFY(read && read->ok());
        const MailStoredQueue& stored = read->value();
        QCOMPARE(mrTitles(stored.rows), titles);
        QCOMPARE(stored.texts.size(), stored.rows.size());
        for (qsizetype i = 0; i < stored.rows.size(); ++i)
            QVERIFY(stored.texts.at(i) == mailRowText(*mrMail(titles.at(i))));
        QCOMPARE(kvjson::stringOr(stored.compose, "title"), u"題"_s);
    }

    // A reading whose room has gone fails its waiters.
    void readingEndsWithItsRoom()
    {
        auto context = std::make_unique<QObject>();
        MailQueueData data;
        data.items << draftToJson(*mrMail(u"a"_s));
        const Pending<MailStoredQueue> reading = readStoredQueue(context.get(), data);
        context.reset();
        const auto read = awaitOutcome(reading);
        QVERIFY(read && !read->ok());
    }

    // Per text: the room's rows, plus the server's, less those the room last knew there. Of
    // each text, as many rows stand for the server's as it holds, of those the room knows
    // there and those that came in: a row made here and not saved stands for none.
    void merge_data()
    {
        QTest::addColumn<QStringList>("room");
        QTest::addColumn<QStringList>("unsaved");  // the room's rows it does not know there
        QTest::addColumn<QStringList>("known");
        QTest::addColumn<QStringList>("server");
        QTest::addColumn<QStringList>("merged");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("added");
        const auto row = [](const char* name, QStringList room, QStringList unsaved, QStringList known,
                            QStringList server, QStringList merged, int removed, int added) {
            QTest::newRow(name) << room << unsaved << known << server << merged << removed << added;
        };
        row("nothing changed", {"a", "b"}, {}, {"a", "b"}, {"a", "b"}, {"a", "b"}, 0, 0);
        row("sent or taken back elsewhere", {"a", "b", "c"}, {}, {"a", "b", "c"}, {"c"}, {"c"}, 2, 0);
        row("added elsewhere, after the room's rows", {"a", "c"}, {"c"}, {"a"}, {"b", "a"}, {"a", "c", "b"}, 0, 1);
        row("made here, not saved yet", {"a", "c"}, {"c"}, {"a"}, {"a"}, {"a", "c"}, 0, 0);
        row("sent here, not saved yet", {"b"}, {}, {"a", "b"}, {"a", "b"}, {"b"}, 0, 0);
        row("one of two alike sent elsewhere", {"a", "a", "b"}, {}, {"a", "a", "b"}, {"a", "b"}, {"a", "b"}, 1, 0);
        row("alike, made here and saved elsewhere", {"a"}, {"a"}, {}, {"a"}, {"a", "a"}, 0, 1);
        row("sent elsewhere and here", {}, {}, {"a"}, {}, {}, 0, 0);
        row("nothing known: all of both", {"c"}, {"c"}, {}, {"a", "b"}, {"c", "a", "b"}, 0, 2);
        row("taken back here, made again, not saved", {"a"}, {"a"}, {"a"}, {"a"}, {"a"}, 0, 0);
    }
    void merge()
    {
        QFETCH(QStringList, room);
        QFETCH(QStringList, unsaved);
        QFETCH(QStringList, known);
        QFETCH(QStringList, server);
        QFETCH(QStringList, merged);
        QFETCH(int, removed);
        QFETCH(int, added);
        const MailSendQueue mine = mrRows(room);
        QSet<const MailQueueValue*> there;
        QStringList notThere = unsaved;
        for (const MailQueueItem& row : mine)
            if (!notThere.removeOne(mrTitles({row}).first()))
                there.insert(row.get());
        MailStoredQueue theirs;
        theirs.rows = mrRows(server);
        theirs.texts = mrTexts(theirs.rows);
        const MailQueueMerged m =
            mergeStoredQueue(mine, mrTexts(mine), mailRowCounts(mrTexts(mrRows(known))), theirs, there);
        QCOMPARE(mrTitles(m.rows), merged);
        QCOMPARE(m.removed, removed);
        QCOMPARE(m.added, added);
        QCOMPARE(m.texts, mrTexts(m.rows));
        // The room's rows stay themselves; those that came in are the server's.
        for (qsizetype i = 0; i < m.rows.size(); ++i)
            QVERIFY(mine.contains(m.rows.at(i)) != theirs.rows.contains(m.rows.at(i)));
        QCOMPARE(m.rows.size() - added, mine.size() - removed);
        qsizetype standing = 0;
        for (const QString& title : QSet<QString>(merged.cbegin(), merged.cend())) {
            qsizetype candidates = 0;
            for (const MailQueueItem& row : m.rows)
                if (mrTitles({row}).first() == title && (there.contains(row.get()) || theirs.rows.contains(row)))
                    ++candidates;
            standing += std::min(candidates, qsizetype(server.count(title)));
        }
        QCOMPARE(m.stored.size(), standing);
        for (const MailQueueItem& row : m.stored)
            QVERIFY(m.rows.contains(row) && (there.contains(row.get()) || theirs.rows.contains(row)));
    }
};

KORVANE_TEST(TestMailQueueReader)
#include "test_mail_queue_reader.moc"
