#include "util/json/json_bounded.h"

#include "util/json/json.h"
#include "util/json/json_scan.h"
#include "util/json/json_tree_builder.h"

#include <utility>
#include <vector>

namespace kvjson {

namespace {

// Builds the tree as the library's parser does, counting as it goes; any limit passed
// stops the reading.
class BoundedTreeReader final : public ScanHandler {
public:
    explicit BoundedTreeReader(const JsonLimits& limits) : _limits(limits) {}

    bool null() override { return scalar(Json()); }
    bool boolean(bool v) override { return scalar(Json(v)); }
    bool number_integer(number_integer_t v) override { return scalar(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return scalar(Json(v)); }
    bool string(string_t& v) override { return fits(v) && scalar(Json(std::move(v))); }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override
    {
        // An object's members count at their keys, so the values that follow do not.
        if (!fits(k) || ++_open.back().entries > _limits.maxEntries)
            return false;
        _tree.key(std::move(k));
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    Json take() { return _tree.take(); }

private:
    struct Open {
        bool object;
        qsizetype entries = 0;
    };

    bool fits(const string_t& text) const { return qsizetype(text.size()) <= _limits.maxTextBytes; }

    bool counted()
    {
        if (++_values > _limits.maxValues)
            return false;
        return _open.empty() || _open.back().object || ++_open.back().entries <= _limits.maxEntries;
    }

    bool scalar(Json v)
    {
        if (!counted())
            return false;
        _tree.value(std::move(v));
        return true;
    }

    bool open(bool object)
    {
        if (!counted() || int(_open.size()) >= _limits.maxDepth)
            return false;
        _tree.open(object ? Json::object() : Json::array());
        _open.push_back({object});
        return true;
    }

    bool close()
    {
        _tree.close();
        _open.pop_back();
        return true;
    }

    const JsonLimits& _limits;
    JsonTreeBuilder _tree;
    std::vector<Open> _open;
    qsizetype _values = 0;
};

// The values of a UTF-8 JSON text, counted without building any: lists, objects and
// scalars (a key is none), stopping once plainly past `stopAfter`. Exact for JSON; what a
// text that is not JSON counts does not matter, as the reading refuses it anyway.
qsizetype countValues(QByteArrayView utf8, qsizetype stopAfter)
{
    qsizetype values = 0;
    bool inText = false;
    char last = ',';  // the last character outside texts and spaces: the root starts as an entry
    // One past the limit may still be a key, discounted at its colon.
    for (qsizetype i = 0, n = utf8.size(); i < n && values <= stopAfter + 1; ++i) {
        const char c = utf8[i];
        if (inText) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inText = false;
            continue;
        }
        switch (c) {
        case ' ':
        case '\t':
        case '\n':
        case '\r':
            continue;
        case '"':
            inText = true;
            ++values;
            break;
        case ':':
            --values;  // the text before it was a key
            break;
        case '[':
        case '{':
            ++values;
            break;
        case ']':
        case '}':
        case ',':
            break;
        default:
            // A number or a word starts after a separator; its other characters do not.
            if (last == ',' || last == ':' || last == '[')
                ++values;
        }
        last = c;
    }
    return values;
}

}  // namespace

Json parseBounded(QStringView text, const JsonLimits& limits)
{
    const Json discarded(Json::value_t::discarded);
    {
        BoundedTreeReader reader(limits);
        switch (scan(text, reader)) {
        case ScanEnd::read:
            return reader.take();
        case ScanEnd::refused:
            return discarded;
        case ScanEnd::unsure:
            break;
        }
    }
    // What the one-pass reader leaves to the library (a number beyond 64 bits, an error).
    const QByteArray utf8 = text.toUtf8();
    BoundedTreeReader reader(limits);
    if (!Json::sax_parse(utf8.constData(), utf8.constData() + utf8.size(), &reader))
        return discarded;
    return reader.take();
}

Json parseBounded(QByteArrayView utf8, const JsonLimits& limits)
{
    // The library refuses a text that is not UTF-8; read as UTF-16 it would not be refused.
    // A text of more values than the limit is refused before any is built: a reply of
    // megabytes would otherwise cost the building of its tree up to the limit, and its
    // freeing.
    if (!utf8.isValidUtf8() || countValues(utf8, limits.maxValues) > limits.maxValues)
        return Json(Json::value_t::discarded);
    return parseBounded(QString::fromUtf8(utf8), limits);
}

}  // namespace kvjson
