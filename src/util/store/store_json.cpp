#include "util/store/store_json.h"

#include "util/json/json.h"
#include "util/json/json_bounded.h"

namespace store_json {
namespace {

// The store's file is one object of texts, a kept file nests four deep, the texts under
// its keys three (match conditions). Every value the program writes takes several bytes,
// so the size decides how many a file holds: what fits is read back whole.
constexpr kvjson::JsonLimits kStoreLimits{16, 1 << 20, 1 << 20, kMaxFileBytes};

}  // namespace

Json parse(QByteArrayView utf8)
{
    return kvjson::parseBounded(utf8, kStoreLimits);
}

Json parse(const QString& text)
{
    return kvjson::parseBounded(QStringView(text), kStoreLimits);
}

}  // namespace store_json
