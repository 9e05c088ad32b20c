#include "net/study/kv_review.h"

#include "util/json/json.h"

#include <QFile>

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
