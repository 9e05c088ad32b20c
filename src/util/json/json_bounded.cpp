#include "util/json/json_bounded.h"

#include "util/json/json.h"
#include "util/json/json_scan.h"
#include "util/json/utf8_steps.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kvjson {

// Builds a tree from a parser's events as the library's parser does (a member met twice
// keeps its first place and its last value), with one allocation per list or object: the
// entries of the open lists and objects wait on one stack, and each list or object is made
// at its end at its size. Lists that grow as they are read would be moved and copied at
// every doubling, and objects searched from their start for every member.
class StackTreeBuilder {
public:
    void key(std::string k) { _keys.push_back(std::move(k)); }
    void scalar(Json v) { value(std::move(v)); }
    void open(bool object) { _open.push_back({object, _items.size(), _keys.size()}); }
    void close()
    {
        const Open top = _open.back();
        _open.pop_back();
        const auto first = _items.begin() + std::ptrdiff_t(top.items);
        Json made(top.object ? Json::value_t::object : Json::value_t::array);
        if (top.object)
            fill(made.get_ref<Json::object_t&>(), top);
        else
            made.get_ref<Json::array_t&>().assign(std::make_move_iterator(first), std::make_move_iterator(_items.end()));
        _items.erase(first, _items.end());
        value(std::move(made));
    }
    Json take() { return std::exchange(_root, Json()); }

private:
    struct Open {
        bool object;
        std::size_t items;  // where its entries start on the stacks
        std::size_t keys;
    };

    // Few members are compared with those before them; many are found through an index.
    static constexpr std::size_t kScanMembers = 16;

    void value(Json v)
    {
        if (_open.empty())
            _root = std::move(v);
        else
            _items.push_back(std::move(v));
    }

    void fill(Json::object_t& object, const Open& top)
    {
        const std::size_t count = _items.size() - top.items;
        object.reserve(count);
        std::unordered_map<std::string_view, std::size_t> places;
        if (count > kScanMembers)
            places.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            // The index's keys point at the stack's texts, which stay until the object is made.
            const std::string& k = _keys[top.keys + i];
            Json& v = _items[top.items + i];
            if (count > kScanMembers) {
                const auto [at, fresh] = places.try_emplace(std::string_view(k), object.size());
                if (!fresh) {
                    (object.begin() + std::ptrdiff_t(at->second))->second = std::move(v);
                    continue;
                }
            } else {
                const auto same = std::find_if(object.begin(), object.end(),
                                               [&k](const auto& member) { return member.first == k; });
                if (same != object.end()) {
                    same->second = std::move(v);
                    continue;
                }
            }
            object.emplace_back(k, std::move(v));
        }
        _keys.erase(_keys.begin() + std::ptrdiff_t(top.keys), _keys.end());
    }

    Json _root;
    std::vector<Open> _open;
    std::vector<Json> _items;
    std::vector<std::string> _keys;
};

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
        _tree.scalar(std::move(v));
        return true;
    }

    bool open(bool object)
    {
        if (!counted() || int(_open.size()) >= _limits.maxDepth)
            return false;
        _tree.open(object);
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
    StackTreeBuilder _tree;
    std::vector<Open> _open;
    qsizetype _values = 0;
};

// The values of a UTF-8 JSON text, counted without building any: lists, objects and
// scalars (a key is none), a piece of the text after the other. Exact for JSON (a
// byte-order mark before the value is none); what a text that is not JSON counts does not
// matter, as the reading refuses it anyway.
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
                // Outside texts, a character beyond ASCII can only be the byte-order mark.
                if (quint8(c) >= 0x80)
                    continue;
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

qsizetype countValues(QByteArrayView utf8, qsizetype stopAfter)
{
    ValueCounter counter;
    counter.feed(utf8, stopAfter);
    return counter.values();
}

// The tree of what the one-pass reader read to its end; discarded when it did not.
Json scannedTree(ScanEnd end, BoundedTreeReader& reader)
{
    return end == ScanEnd::read ? reader.take() : Json(Json::value_t::discarded);
}

// The bytes for a share of `units` code units: about what they cost to read.
qsizetype checkedBytes(qsizetype units)
{
    constexpr qsizetype kBytesPerUnit = 4;
    return units > std::numeric_limits<qsizetype>::max() / kBytesPerUnit ? std::numeric_limits<qsizetype>::max()
                                                                          : units * kBytesPerUnit;
}

}  // namespace

Json parseBounded(QStringView text, const JsonLimits& limits)
{
    BoundedTreeReader reader(limits);
    return scannedTree(scan(text, reader), reader);
}

Json parseBounded(QByteArrayView whole, const JsonLimits& limits, bool* overValues)
{
    if (overValues)
        *overValues = false;
    const QByteArrayView utf8 = beforeNull(whole);
    // The library refuses a text that is not UTF-8; the one-pass reader takes its bytes as
    // they come.
    if (!utf8.isValidUtf8())
        return Json(Json::value_t::discarded);
    // A text of more values than the limit is refused before any is built: a reply of
    // megabytes would otherwise cost the building of its tree up to the limit, and its
    // freeing.
    if (countValues(utf8, limits.maxValues) > limits.maxValues) {
        if (overValues)
            *overValues = true;
        return Json(Json::value_t::discarded);
    }
    // Read as it is: a copy in UTF-16 would lose a byte-order mark that the library sees.
    BoundedTreeReader reader(limits);
    return scannedTree(scanUtf8(utf8, reader), reader);
}

// The text is checked and its values counted a piece a step, then read in UTF-8 a share a
// step.
struct BoundedParseSteps::Reading {
    Reading(QByteArray text, const JsonLimits& l)
        : bytes(std::move(text)),
          utf8(beforeNull(bytes)),
          limits(l),
          // The whole text is checked, as parseBounded checks it before counting: a text past
          // the limit is told as such only when it is UTF-8. The counting itself stops soon
          // after the limit.
          check(utf8,
                [this](QByteArrayView piece) {
                    counter.feed(piece, limits.maxValues);
                    return true;
                }),
          reader(limits)
    {
    }

    const QByteArray bytes;
    const QByteArrayView utf8;  // what the library reads of them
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
        if (!r.check.step(checkedBytes(units)))
            return false;
        if (!r.check.valid() || r.counter.values() > r.limits.maxValues) {
            r.tree = Json(Json::value_t::discarded);
            return true;
        }
        r.steps = std::make_unique<ScanSteps>(r.utf8, r.reader);
        return false;
    }
    if (const std::optional<ScanEnd> end = r.steps->step(units))
        r.tree = scannedTree(*end, r.reader);
    return r.tree.has_value();
}

Json BoundedParseSteps::take()
{
    return _r->tree ? std::move(*_r->tree) : Json(Json::value_t::discarded);
}

bool BoundedParseSteps::overValues() const
{
    return _r->tree && _r->check.valid() && _r->counter.values() > _r->limits.maxValues;
}

}  // namespace kvjson
