#include "util/json/json_bounded.h"

#include "util/json/json.h"
#include "util/json/json_scan.h"
#include "util/json/json_tree_builder.h"
#include "util/json/utf8_steps.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace kvjson {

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
// scalars (a key is none), a piece of the text after the other. Exact for JSON; what a
// text that is not JSON counts does not matter, as the reading refuses it anyway.
class ValueCounter {
public:
    // Counts on through `utf8`, stopping once plainly past `stopAfter`.
    void feed(QByteArrayView utf8, qsizetype stopAfter)
    {
        // One past the limit may still be a key, discounted at its colon.
        for (qsizetype i = 0, n = utf8.size(); i < n && _values <= stopAfter + 1; ++i) {
            const char c = utf8[i];
            if (_inText) {
                if (_escaped)
                    _escaped = false;
                else if (c == '\\')
                    _escaped = true;
                else if (c == '"')
                    _inText = false;
                continue;
            }
            switch (c) {
            case ' ':
            case '\t':
            case '\n':
            case '\r':
                continue;
            case '"':
                _inText = true;
                ++_values;
                break;
            case ':':
                --_values;  // the text before it was a key
                break;
            case '[':
            case '{':
                ++_values;
                break;
            case ']':
            case '}':
            case ',':
                break;
            default:
                // A number or a word starts after a separator; its other characters do not.
                if (_last == ',' || _last == ':' || _last == '[')
                    ++_values;
            }
            _last = c;
        }
    }
    qsizetype values() const { return _values; }

private:
    qsizetype _values = 0;
    bool _inText = false;
    bool _escaped = false;
    char _last = ',';  // the last character outside texts and spaces: the root starts as an entry
};

namespace {

// The tree of what the one-pass reader read to its end; none when the library must read the
// text.
std::optional<Json> scannedTree(ScanEnd end, BoundedTreeReader& reader)
{
    switch (end) {
    case ScanEnd::read:
        return reader.take();
    case ScanEnd::refused:
        return Json(Json::value_t::discarded);
    case ScanEnd::unsure:
        break;
    }
    return std::nullopt;
}

// What the one-pass reader leaves to the library (a number beyond 64 bits, an error).
Json libraryTree(QByteArrayView utf8, const JsonLimits& limits)
{
    BoundedTreeReader reader(limits);
    if (!Json::sax_parse(utf8.data(), utf8.data() + utf8.size(), &reader))
        return Json(Json::value_t::discarded);
    return reader.take();
}

// The library refuses a text that is not UTF-8; read as UTF-16 it would not be refused.
// A text of more values than the limit is refused before any is built: a reply of
// megabytes would otherwise cost the building of its tree up to the limit, and its
// freeing.
bool readableUtf8(QByteArrayView utf8, const JsonLimits& limits)
{
    ValueCounter counter;
    counter.feed(utf8, limits.maxValues);
    return utf8.isValidUtf8() && counter.values() <= limits.maxValues;
}

}  // namespace

Json parseBounded(QStringView text, const JsonLimits& limits)
{
    {
        BoundedTreeReader reader(limits);
        if (std::optional<Json> tree = scannedTree(scan(text, reader), reader))
            return std::move(*tree);
    }
    return libraryTree(text.toUtf8(), limits);
}

Json parseBounded(QByteArrayView utf8, const JsonLimits& limits)
{
    if (!readableUtf8(utf8, limits))
        return Json(Json::value_t::discarded);
    return parseBounded(QString::fromUtf8(utf8), limits);
}

// The text is checked and its values counted a piece a step, then read in UTF-8 a share a
// step.
struct BoundedParseSteps::Reading {
    Reading(QByteArray bytes, const JsonLimits& l)
        : utf8(std::move(bytes)),
          limits(l),
          check(utf8,
                [this](QByteArrayView piece) {
                    counter.feed(piece, limits.maxValues);
                    return counter.values() <= limits.maxValues;
                }),
          reader(limits)
    {
    }

    const QByteArray utf8;
    const JsonLimits limits;
    ValueCounter counter;
    Utf8Steps check;
    BoundedTreeReader reader;
    std::unique_ptr<ScanSteps> steps;
    std::optional<Json> tree;
};

BoundedParseSteps::BoundedParseSteps(QByteArray utf8, const JsonLimits& limits)
    : _r(std::make_unique<Reading>(std::move(utf8), limits))
{
}

BoundedParseSteps::~BoundedParseSteps() = default;

bool BoundedParseSteps::step(qsizetype units)
{
    Reading& r = *_r;
    if (r.tree)
        return true;
    if (!r.steps) {
        // A piece of bytes a step costs about what a share of code units costs to read.
        if (!r.check.step(units * 4))
            return false;
        if (!r.check.valid()) {
            r.tree = Json(Json::value_t::discarded);
            return true;
        }
        r.steps = std::make_unique<ScanSteps>(QByteArrayView(r.utf8), r.reader);
        return false;
    }
    if (const std::optional<ScanEnd> end = r.steps->step(units)) {
        r.tree = scannedTree(*end, r.reader);
        if (!r.tree)
            r.tree = libraryTree(r.utf8, r.limits);
    }
    return r.tree.has_value();
}

Json BoundedParseSteps::take()
{
    return _r->tree ? std::move(*_r->tree) : Json(Json::value_t::discarded);
}

}  // namespace kvjson
