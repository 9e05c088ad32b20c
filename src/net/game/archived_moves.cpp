#include "net/game/archived_moves.h"

#include <algorithm>

Json ArchivedMoves::at(qsizetype index) const
{
    const Entry& entry = _entries.at(std::size_t(index));
    if (entry.nested >= 0)
        return _nested.at(entry.nested);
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
    const bool flat = std::none_of(entry.begin(), entry.end(), [](const Json& v) { return v.is_structured(); });
    if (!flat) {
        _entries.push_back(Entry{0, 0, _nested.size()});
        _nested.append(entry);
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
        default:
            addNull();
            break;
        }
    }
    closeEntry();
}

void ArchivedMoves::openEntry()
{
    _entries.push_back(Entry{_scalars.size(), 0, -1});
}

void ArchivedMoves::addNull()
{
    _scalars.push_back(Scalar{});
}

void ArchivedMoves::addBool(bool value)
{
    Scalar s{Scalar::Kind::boolean, {}};
    s.v.boolean = value;
    _scalars.push_back(s);
}

void ArchivedMoves::addInteger(qint64 value)
{
    Scalar s{Scalar::Kind::integer, {}};
    s.v.integer = value;
    _scalars.push_back(s);
}

void ArchivedMoves::addUnsigned(quint64 value)
{
    Scalar s{Scalar::Kind::unsignedInteger, {}};
    s.v.unsignedInteger = value;
    _scalars.push_back(s);
}

void ArchivedMoves::addReal(double value)
{
    Scalar s{Scalar::Kind::real, {}};
    s.v.real = value;
    _scalars.push_back(s);
}

void ArchivedMoves::addText(std::string_view value)
{
    Scalar s{Scalar::Kind::text, {}};
    s.v.text = {quint32(_texts.size()), quint32(value.size())};
    _texts.append(value);
    _scalars.push_back(s);
}

void ArchivedMoves::closeEntry()
{
    Entry& entry = _entries.back();
    entry.count = _scalars.size() - entry.first;
}

Json ArchivedMoves::takeOpenEntry()
{
    closeEntry();
    Json entry = at(size() - 1);
    const Entry open = _entries.back();
    _entries.pop_back();
    for (std::size_t i = open.first; i < _scalars.size(); ++i) {
        if (_scalars[i].kind == Scalar::Kind::text) {
            _texts.resize(_scalars[i].v.text.at);
            break;
        }
    }
    _scalars.resize(open.first);
    return entry;
}

Json ArchivedMoves::scalarAt(std::size_t index) const
{
    const Scalar& s = _scalars.at(index);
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
        return Json(_texts.substr(s.v.text.at, s.v.text.length));
    }
    return Json();
}
