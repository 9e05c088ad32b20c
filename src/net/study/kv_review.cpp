/*
 * Reads a built-in JSON asset into one process-wide book and answers section lookups from memory.
 * The lookups never load it, so ensureLoaded has to run first; until then every section counts as
 * missing. startOver puts the book back into that state.
 */
#include "net/study/kv_review.h"

#include "util/json/json.h"

#include <QFile>
#include <QStringList>

namespace {

struct ReviewBook {
    bool read = false;
    Json d = Json::object();
};

ReviewBook& reviewBook()
{
    static ReviewBook book;
    return book;
}

}  // namespace

Pending<std::monostate> KvReview::ensureLoaded()
{
    ReviewBook& book = reviewBook();
    if (!book.read) {
        // Set before the file is opened, so a failed read is not tried again until startOver.
        book.read = true;
        QFile file(QStringLiteral(":/assets/data/review_phrases.json"));
        if (file.open(QIODevice::ReadOnly)) {
            Json d = kvjson::parse(QByteArrayView(file.readAll()));
            if (d.is_object())
                book.d = std::move(d);
        }
    }
    return Pending<std::monostate>::resolved({});
}

const Json& KvReview::data()
{
    return reviewBook().d;
}

void KvReview::startOver()
{
    reviewBook() = ReviewBook();
}

bool KvReview::hasSection(const QString& section)
{
    const Json& d = reviewBook().d;
    const auto it = d.find(kvjson::fromQString(section));
    return it != d.end() && it->is_object();
}

QList<Json> KvReview::entries(const QString& section)
{
    QList<Json> out;
    if (!hasSection(section))
        return out;
    // hasSection has shown that the key is there, so at() finds it; a section without an "entries"
    // array gives an empty list.
    const Json* list = kvjson::member(reviewBook().d.at(kvjson::fromQString(section)), "entries");
    if (!list || !list->is_array())
        return out;
    for (const Json& entry : *list)
        out.append(entry);
    return out;
}

QString KvReview::particleForMark(const QString& sign)
{
    static const QStringList ga = {QStringLiteral("◎"), QStringLiteral("○"), QStringLiteral("□")};
    return ga.contains(sign) ? QStringLiteral("が") : QStringLiteral("は");
}
