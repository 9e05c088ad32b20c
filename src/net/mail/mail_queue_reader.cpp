#include "net/mail/mail_queue_reader.h"

#include "net/mail/mail_queue_data.h"
#include "net/mail/mail_send_queue.h"
#include "util/async/in_turns.h"
#include "util/json/json.h"

#include <QObject>

#include <algorithm>
#include <memory>

namespace {

// What one turn reads at most: a few milliseconds of work.
constexpr qsizetype kReadShareBytes = 64 * 1024;
constexpr qsizetype kReadShareRows = 100;

}  // namespace

MailRowText::MailRowText(QByteArray written) : text(std::move(written)), hash(qHash(text))
{
}

namespace mail_room_screen {

MailRowText mailRowText(const MailQueueValue& row)
{
    return MailRowText(kvjson::dumpBytes(draftToJson(row)));
}

MailRowCounts mailRowCounts(const QList<MailRowText>& texts)
{
    MailRowCounts counts;
    counts.reserve(texts.size());
    for (const MailRowText& text : texts)
        ++counts[text];
    return counts;
}

Pending<MailStoredQueue> readStoredQueue(QObject* context, MailQueueData data)
{
    struct Reading {
        QList<Json> items;
        qsizetype next = 0;
        MailStoredQueue read;
        Promise<MailStoredQueue> done;
    };
    auto r = std::make_shared<Reading>();
    r->items = std::move(data.items);
    r->read.compose = std::move(data.compose);
    r->read.rows.reserve(r->items.size());
    r->read.texts.reserve(r->items.size());
    const Pending<MailStoredQueue> answer = r->done.pending();
    inTurns(context, [r] {
        qsizetype bytes = 0;
        const qsizetype end = std::min(r->items.size(), r->next + kReadShareRows);
        for (; r->next < end && bytes < kReadShareBytes; ++r->next) {
            // The row as the room makes it, and its text as the room would write it: the same
            // row always reads as the same text, whoever wrote it.
            if (MailQueueItem row = draftFromJson(std::as_const(r->items).at(r->next))) {
                MailRowText text = mailRowText(*row);
                bytes += text.text.size();
                r->read.rows << std::move(row);
                r->read.texts << std::move(text);
            }
            // An item read is let go at once when nothing else holds the list.
            if (r->items.isDetached())
                r->items[r->next] = Json();
        }
        if (r->next < r->items.size())
            return false;
        r->items.clear();
        r->done.resolve(std::move(r->read));
        return true;
    });
    return answer;
}

MailQueueMerged mergeStoredQueue(const MailSendQueue& room, const QList<MailRowText>& roomTexts,
                                 const MailRowCounts& known, const MailStoredQueue& server,
                                 const QSet<const MailQueueValue*>& there)
{
    const MailRowCounts mine = mailRowCounts(roomTexts);
    const MailRowCounts theirs = mailRowCounts(server.texts);
    // How many rows of each text the merged queue holds.
    MailRowCounts wanted;
    wanted.reserve(mine.size() + theirs.size());
    for (auto it = mine.cbegin(); it != mine.cend(); ++it)
        wanted.insert(it.key(), std::max<qsizetype>(0, it.value() + theirs.value(it.key()) - known.value(it.key())));
    for (auto it = theirs.cbegin(); it != theirs.cend(); ++it)
        if (!mine.contains(it.key()))
            wanted.insert(it.key(), std::max<qsizetype>(0, it.value() - known.value(it.key())));

    MailQueueMerged merged;
    merged.rows.reserve(room.size() + server.rows.size());
    merged.texts.reserve(room.size() + server.rows.size());
    // The room's rows of a text beyond those wanted leave, the first first.
    MailRowCounts leaving;
    for (auto it = mine.cbegin(); it != mine.cend(); ++it)
        if (const qsizetype extra = it.value() - wanted.value(it.key()); extra > 0)
            leaving.insert(it.key(), extra);
    for (qsizetype i = 0; i < room.size(); ++i) {
        const MailRowText& text = roomTexts.at(i);
        if (const auto it = leaving.find(text); it != leaving.end() && it.value() > 0) {
            --it.value();
            ++merged.removed;
            continue;
        }
        merged.rows << room.at(i);
        merged.texts << text;
    }
    // Rows wanted beyond the room's come from the server's, the last of a text first: what
    // another room added went to the end of the queue.
    MailRowCounts coming;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        if (const qsizetype missing = it.value() - mine.value(it.key()); missing > 0)
            coming.insert(it.key(), missing);
    QSet<const MailQueueValue*> came;
    if (!coming.isEmpty()) {
        QList<qsizetype> taken;
        for (qsizetype i = server.rows.size() - 1; i >= 0; --i) {
            if (const auto it = coming.find(server.texts.at(i)); it != coming.end() && it.value() > 0) {
                --it.value();
                taken << i;
            }
        }
        std::reverse(taken.begin(), taken.end());
        for (const qsizetype i : std::as_const(taken)) {
            merged.rows << server.rows.at(i);
            merged.texts << server.texts.at(i);
            came.insert(server.rows.at(i).get());
        }
        merged.added = taken.size();
    }
    // The rows that stand for the server's: of each text, as many as the server holds. A row
    // made here and not saved is not one of them, even of a text the server holds.
    MailRowCounts standing = theirs;
    for (qsizetype i = 0; i < merged.rows.size(); ++i) {
        const MailQueueValue* row = merged.rows.at(i).get();
        if (!there.contains(row) && !came.contains(row))
            continue;
        if (const auto it = standing.find(merged.texts.at(i)); it != standing.end() && it.value() > 0) {
            --it.value();
            merged.stored << merged.rows.at(i);
        }
    }
    return merged;
}

}  // namespace mail_room_screen
