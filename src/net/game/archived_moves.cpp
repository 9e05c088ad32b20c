/*
 * Keeps a growing list of moves flat in a store that copies share, and rebuilds JSON from it on
 * demand. An entry is either a range of scalars, whose texts lie in one common buffer, or an index
 * into the nested values. An entry made value by value needs `openEntry` first, then the add
 * calls, then `closeEntry` or `takeOpenEntry`. `openEntry` settles through `writable` which store
 * is written, and the add calls rely on that.
 */
#include "net/game/archived_moves.h"

#include <algorithm>

Json ArchivedMoves::at(qsizetype index) const
{
    // The store may hold entries that another copy appended past this one's count, so the range
    // check of the vector does not replace index < size().
    const Entry& entry = _store->entries.at(std::size_t(index));
    if (entry.nested >= 0)
        return _store->nested.at(entry.nested);
    // Made as an array from the start, so that an entry without values comes back as [] and not as
    // null.
    Json list(Json::value_t::array);
    auto& values = list.get_ref<Json::array_t&>();
    values.reserve(entry.count);
    for (std::size_t i = entry.first; i < entry.first + entry.count; ++i)
        values.push_back(scalarAt(i));
    return list;
}

QList<Json> ArchivedMoves::toList() const
{
    QList<Json> list;
    list.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        list.append(at(i));
    return list;
}

void ArchivedMoves::append(const Json& entry)
{
    if (!entry.is_array())
        return;
    // One list or object inside is enough to keep the whole entry as JSON. An empty list counts as
    // flat.
    const bool flat = std::none_of(entry.begin(), entry.end(), [](const Json& v) { return v.is_structured(); });
    if (!flat) {
        Store& store = writable();
        // The size before the append below is the index the nested value will get.
        store.entries.push_back(Entry{0, 0, store.nested.size()});
        store.nested.append(entry);
        ++_count;
        return;
    }
    openEntry();
    for (const Json& v : entry) {
        switch (v.type()) {
        case Json::value_t::boolean:
            addBool(v.get<bool>());
            break;
        case Json::value_t::number_integer:
            addInteger(v.get<qint64>());
            break;
        case Json::value_t::number_unsigned:
            addUnsigned(v.get<quint64>());
            break;
        case Json::value_t::number_float:
            addReal(v.get<double>());
            break;
        case Json::value_t::string:
            addText(v.get_ref<const Json::string_t&>());
            break;
        // Lists and objects went to the nested values above; null ends up here.
        default:
            addNull();
            break;
        }
    }
    closeEntry();
}

void ArchivedMoves::openEntry()
{
    Store& store = writable();
    // Until `closeEntry` sets the count, the entry is part of size() but reads as an empty list.
    // The -1 marks it as flat.
    store.entries.push_back(Entry{store.scalars.size(), 0, -1});
    ++_count;
}

void ArchivedMoves::addScalar(const Scalar& scalar)
{
    _store->scalars.push_back(scalar);
}

void ArchivedMoves::addNull()
{
    addScalar(Scalar{});
}

// As in the other add calls, the kind records which union member was written, and `scalarAt` reads
// back that same one.
void ArchivedMoves::addBool(bool value)
{
    Scalar s{Scalar::Kind::boolean, {}};
    s.v.boolean = value;
    addScalar(s);
}

void ArchivedMoves::addInteger(qint64 value)
{
    Scalar s{Scalar::Kind::integer, {}};
    s.v.integer = value;
    addScalar(s);
}

void ArchivedMoves::addUnsigned(quint64 value)
{
    Scalar s{Scalar::Kind::unsignedInteger, {}};
    s.v.unsignedInteger = value;
    addScalar(s);
}

void ArchivedMoves::addReal(double value)
{
    Scalar s{Scalar::Kind::real, {}};
    s.v.real = value;
    addScalar(s);
}

void ArchivedMoves::addText(std::string_view value)
{
    Scalar s{Scalar::Kind::text, {}};
    // The offset is the buffer's size before the append, in bytes: with 3 bytes held, a text of 5
    // gets offset 3 and length 5.
    s.v.text = {quint32(_store->texts.size()), quint32(value.size())};
    _store->texts.append(value);
    addScalar(s);
}

void ArchivedMoves::closeEntry()
{
    Entry& entry = _store->entries.back();
    // Every scalar from the entry's first to the end of the list is taken as its own, so nothing
    // else may be appended while it is open.
    entry.count = _store->scalars.size() - entry.first;
}

// Reads the open entry as JSON first, then takes its entry, texts and scalars off the store, which
// ends up as it was before `openEntry`.
Json ArchivedMoves::takeOpenEntry()
{
    closeEntry();
    Json entry = at(size() - 1);
    Store& store = *_store;
    // A copy, because pop_back would end the life of a referenced entry.
    const Entry open = store.entries.back();
    store.entries.pop_back();
    --_count;
    for (std::size_t i = open.first; i < store.scalars.size(); ++i) {
        if (store.scalars[i].kind == Scalar::Kind::text) {
            // Texts lie in the order they were added, so cutting at the entry's first text drops
            // its later ones as well.
            store.texts.resize(store.scalars[i].v.text.at);
            break;
        }
    }
    store.scalars.resize(open.first);
    return entry;
}

void ArchivedMoves::setTextEnd(qsizetype at, qsizetype values)
{
    // Found by this copy's count, not by the store's end. The marks lie in the shared store, so
    // copies that hold this entry see them too.
    Entry& entry = _store->entries.at(std::size_t(_count - 1));
    entry.textEnd = quint32(at);
    entry.values = quint32(values);
}

qsizetype ArchivedMoves::entriesWithin(qsizetype length) const
{
    // An empty list may have no store yet.
    if (_count == 0)
        return 0;
    const auto begin = _store->entries.cbegin();
    // The binary search needs text ends that do not decrease from entry to entry. Ends of 5, 12
    // and 20 with a length of 12 give 2, as an entry ending exactly there counts.
    return std::upper_bound(begin, begin + _count, length,
                            [](qsizetype n, const Entry& entry) { return n < qsizetype(entry.textEnd); })
        - begin;
}

ArchivedMoves ArchivedMoves::first(qsizetype count) const
{
    ArchivedMoves moves = *this;
    // Only the count shrinks. If the store holds more than that, the next append to the result
    // gives it a store of its own.
    moves._count = std::clamp<qsizetype>(count, 0, _count);
    return moves;
}

// A copy that sees every entry of the store appends in place, since shorter copies look no further
// than their own count.
ArchivedMoves::Store& ArchivedMoves::writable()
{
    if (!_store) {
        _store = std::make_shared<Store>();
    } else if (qsizetype(_store->entries.size()) != _count) {
        // Another copy appended past these entries: take them alone.
        const Store& shared = *_store;
        auto own = std::make_shared<Store>();
        own->entries.assign(shared.entries.cbegin(), shared.entries.cbegin() + _count);
        // Nested entries have first and count 0, so the end of the kept scalars is the highest end
        // found, not that of the last entry.
        std::size_t scalars = 0;
        for (const Entry& entry : own->entries)
            scalars = std::max(scalars, entry.first + entry.count);
        own->scalars.assign(shared.scalars.cbegin(), shared.scalars.cbegin() + std::ptrdiff_t(scalars));
        // Texts and nested values are taken whole, which keeps the offsets and indexes in the
        // copied entries valid.
        own->texts = shared.texts;
        own->nested = shared.nested;
        _store = std::move(own);
    }
    return *_store;
}

Json ArchivedMoves::scalarAt(std::size_t index) const
{
    const Scalar& s = _store->scalars.at(index);
    switch (s.kind) {
    case Scalar::Kind::null:
        return Json();
    case Scalar::Kind::boolean:
        return Json(s.v.boolean);
    case Scalar::Kind::integer:
        return Json(s.v.integer);
    case Scalar::Kind::unsignedInteger:
        return Json(s.v.unsignedInteger);
    case Scalar::Kind::real:
        return Json(s.v.real);
    case Scalar::Kind::text:
        return Json(_store->texts.substr(s.v.text.at, s.v.text.length));
    }
    return Json();
}
