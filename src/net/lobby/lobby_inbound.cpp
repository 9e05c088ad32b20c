#include "net/lobby/lobby_inbound.h"

#include "net/lobby/lobby_bounds.h"
#include "util/json/json_scan.h"
#include "util/json/json_tree_builder.h"

#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace {

// Which list, if any, the parser is reading into records.
enum class InboundList { none, players, games };

// How much of an element's start identifies it in the table of the last list.
constexpr qsizetype kInboundStart = 32;
// The elements of the last list tried after the one taken over before: a list keeps
// its order, less those that left and more those that came.
constexpr qsizetype kInboundAhead = 4;
// The candidates tried in the table before the element is read anew.
constexpr int kInboundProbes = 4;

// The room to make for a list whose last one of the kind held `last` elements.
qsizetype inboundRoom(qsizetype last)
{
    return last + last / 32 + 16;
}

// The texts held once: at most so many, and only short ones, so a list of unique texts
// cannot grow the set without bound.
constexpr qsizetype kInboundSharedTexts = 512;
constexpr qsizetype kInboundSharedLength = 24;

void inboundShare(QSet<KvTextKey>& shared, QString& text)
{
    if (text.isEmpty() || text.size() > kInboundSharedLength)
        return;
    if (const auto it = shared.constFind(KvTextKey{text}); it != shared.cend())
        text = it->text;
    else if (shared.size() < kInboundSharedTexts)
        shared.insert(KvTextKey{text});
}

// A member's texts that many members share, held once.
void inboundShare(QSet<KvTextKey>& shared, LobbyPlayer& player)
{
    for (QString* text : {&player.status, &player.rankLabel, &player.state, &player.cond, &player.member,
                          &player.region})
        inboundShare(shared, *text);
}

size_t inboundStartHash(QStringView members)
{
    return qHash(members.first(std::min(members.size(), kInboundStart)));
}

// The elements of the last list of one kind, looked up by their text.
template <class Record>
class InboundSeen {
public:
    explicit InboundSeen(const SeenList<Record>* seen) : _seen(seen) {}

    // The element of the last list whose members are the text `members` begins with, up
    // to its closing brace; -1 when none is.
    qsizetype find(QStringView members)
    {
        if (!_seen || _seen->records.isEmpty())
            return -1;
        const qsizetype count = _seen->records.size();
        for (qsizetype k = _next; k < std::min(count, _next + kInboundAhead); ++k)
            if (same(k, members))
                return taken(k);
        const size_t start = inboundStartHash(members);
        const std::vector<qint32>& table = _seen->byStart;
        const size_t mask = table.size() - 1;
        int probes = 0;
        for (size_t slot = start & mask; table[slot] != 0 && probes < kInboundProbes; slot = (slot + 1) & mask) {
            const qsizetype k = table[slot] - 1;
            if (_seen->starts[std::size_t(k)] != start)
                continue;
            ++probes;
            if (same(k, members))
                return taken(k);
        }
        return -1;
    }
    const Record& record(qsizetype k) const { return _seen->records.at(k); }
    qsizetype count() const { return _seen ? _seen->records.size() : 0; }
    qsizetype length(qsizetype k) const { return _seen->spans[std::size_t(k)].length; }
    qsizetype values(qsizetype k) const { return _seen->spans[std::size_t(k)].values; }
    size_t start(qsizetype k) const { return _seen->starts[std::size_t(k)]; }

private:
    bool same(qsizetype k, QStringView members) const
    {
        const auto& span = _seen->spans[std::size_t(k)];
        if (!members.startsWith(QStringView(_seen->frame).mid(span.at, span.length)))
            return false;
        qsizetype end = span.length;
        while (end < members.size() && (members[end] == u' ' || members[end] == u'\t' || members[end] == u'\n'
                                        || members[end] == u'\r'))
            ++end;
        return end < members.size() && members[end] == u'}';
    }
    qsizetype taken(qsizetype k)
    {
        _next = k + 1;
        return k;
    }

    const SeenList<Record>* _seen;
    qsizetype _next = 0;
};

// Names a list read this time, which the last list of its kind is the basis of.
template <class Record>
void inboundName(LobbyListOrigin& origin, SeenList<Record>& seen, quint64& next)
{
    origin.basis = seen.serial;
    origin.serial = next++;
    seen.serial = origin.serial;
}

// A list read this time, for the next reading: `starts` holds the start hash of each
// element, taken over with the elements that were.
template <class Record>
void inboundRemember(SeenList<Record>& seen, const QString& frame, const QList<Record>& records,
                     std::vector<typename SeenList<Record>::Span> spans, std::vector<size_t> starts)
{
    seen.frame = frame;
    seen.records = records;
    seen.spans = std::move(spans);
    seen.starts = std::move(starts);
    std::size_t size = 16;
    while (size < 2 * seen.spans.size())
        size *= 2;
    seen.byStart.assign(size, 0);
    for (std::size_t k = 0; k < seen.starts.size(); ++k) {
        std::size_t slot = seen.starts[k] & (size - 1);
        while (seen.byStart[slot] != 0)
            slot = (slot + 1) & (size - 1);
        seen.byStart[slot] = qint32(k + 1);
    }
}

class InboundReader final : public kvjson::ScanHandler {
public:
    InboundReader(const QString& frame, const kvjson::JsonLimits& bounds, LobbySeenLists* seen)
        : _frame(frame), _maxDepth(bounds.maxDepth), _seen(seen), _seenPlayers(seen ? &seen->players : nullptr),
          _seenGames(seen ? &seen->games : nullptr), _budget(bounds.maxValues)
    {
    }

    LobbyInbound result;

    bool null() override { return scalar(Json()); }
    bool boolean(bool v) override { return scalar(Json(v)); }
    bool number_integer(number_integer_t v) override { return scalar(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return scalar(Json(v)); }
    bool string(string_t& v) override
    {
        if (_depth == 1 && _topKey == "type")
            _type = v;
        return scalar(Json(std::move(v)));
    }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& k) override
    {
        if (_list == InboundList::none) {
            if (_depth == 1)
                _topKey = k;
            _message.key(k);
        } else if (_skipping) {
        } else if (_depth == _listDepth + 1) {
            _elementKey = k;
        } else {
            _element.key(k);
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    // An element of a list read into records whose members come again as the last list of
    // its kind had them is taken over; the members' end of any other is noted.
    Entries entries(QStringView rest, bool object) override
    {
        if (_list == InboundList::none || _skipping || _depth != _listDepth + 1 || !object)
            return {};
        _elementAt = rest.utf16() - QStringView(_frame).utf16();
        _elementLength = 0;
        _reused = _list == InboundList::players ? _seenPlayers.find(rest) : _seenGames.find(rest);
        const qsizetype values =
            _reused < 0 ? 0 : _list == InboundList::players ? _seenPlayers.values(_reused) : _seenGames.values(_reused);
        if (_reused < 0 || !_budget.take(values)) {
            _reused = -1;  // read anew, and refused where the bound is passed
            return {0, true};
        }
        _elementLength = _list == InboundList::players ? _seenPlayers.length(_reused) : _seenGames.length(_reused);
        return {_elementLength, false};
    }
    void entryEnd(qsizetype at) override { _elementLength = at; }

    // Keeps what the lists read this time for the next reading.
    void remember()
    {
        if (!_seen)
            return;
        if (result.players && !result.players->broken) {
            inboundName(result.players->origin, _seen->players, _seen->nextSerial);
            inboundRemember(_seen->players, _frame, result.players->records, std::move(_playerSpans),
                            std::move(_playerStarts));
        }
        if (result.games && !result.games->broken) {
            inboundName(result.games->origin, _seen->games, _seen->nextSerial);
            inboundRemember(_seen->games, _frame, result.games->records, std::move(_gameSpans),
                            std::move(_gameStarts));
        }
    }

private:
    // The list is at depth _listDepth, its elements one deeper, and containers inside an
    // element's members deeper still (read into _element, then taken whole).
    bool scalar(Json v)
    {
        if (!_budget.take())
            return false;
        if (_list == InboundList::none)
            _message.value(std::move(v));
        else if (_skipping)
            return true;
        else if (_depth == _listDepth)
            _listBroken = true;  // an element that is not an object
        else if (_depth == _listDepth + 1)
            take(v);
        else
            _element.value(std::move(v));
        return true;
    }

    // The container's JSON value is made only where it is kept: an element of a list read
    // into records needs none.
    static Json container(bool object) { return object ? Json::object() : Json::array(); }

    bool open(bool object)
    {
        if (++_depth > _maxDepth || !_budget.take())
            return false;
        if (_list == InboundList::none) {
            const InboundList list = _depth == 2 && !object ? listOf(_topKey) : InboundList::none;
            if (list == InboundList::none) {
                _message.open(container(object));
                return true;
            }
            _list = list;
            _listDepth = _depth;
            _listBroken = false;
            _players.clear();
            _games.clear();
            _playerSpans.clear();
            _gameSpans.clear();
            _playerStarts.clear();
            _gameStarts.clear();
            _from.clear();
            // About as many elements as the last list of the kind, with room for a few
            // more, so a list that grew a little is not moved while it is read.
            if (list == InboundList::players) {
                _players.reserve(inboundRoom(_seenPlayers.count()));
                _from.reserve(inboundRoom(_seenPlayers.count()));
                _playerSpans.reserve(std::size_t(inboundRoom(_seenPlayers.count())));
                _playerStarts.reserve(std::size_t(inboundRoom(_seenPlayers.count())));
            } else {
                _games.reserve(inboundRoom(_seenGames.count()));
                _from.reserve(inboundRoom(_seenGames.count()));
                _gameSpans.reserve(std::size_t(inboundRoom(_seenGames.count())));
                _gameStarts.reserve(std::size_t(inboundRoom(_seenGames.count())));
            }
            _message.root().erase(_topKey);  // a member met twice counts the last time
            return true;
        }
        if (_skipping)
            return true;
        if (_depth == _listDepth + 1) {
            // An element past the list's bound breaks it as one of the wrong kind does.
            if (object && elementsRead() < elementBound())
                startElement();
            else
                _skipping = _listBroken = true;
            return true;
        }
        _element.open(container(object));
        return true;
    }

    bool close()
    {
        const int closing = _depth--;
        if (_list == InboundList::none) {
            _message.close();
        } else if (closing == _listDepth) {
            finishList();
        } else if (closing == _listDepth + 1) {
            if (!std::exchange(_skipping, false))
                finishElement();
        } else if (!_skipping) {
            _element.close();
            if (!_element.building())
                take(_element.take());
        }
        return true;
    }

    InboundList listOf(const std::string& key) const
    {
        if (key == "players" && _type == "list")
            return InboundList::players;
        if (key == "games" && _type == "games")
            return InboundList::games;
        return InboundList::none;
    }

    qsizetype elementsRead() const { return _list == InboundList::players ? _players.size() : _games.size(); }
    qsizetype elementBound() const
    {
        return _list == InboundList::players ? lobby_bounds::kRoomMembers : lobby_bounds::kRoomGames;
    }

    void startElement()
    {
        _player.reset();  // made when a member comes: an element taken over needs none
        _game.reset();
        _reused = -1;
        _elementAt = 0;  // an element without members has no text to compare
        _elementLength = 0;
        _elementLeft = _budget.left();
    }
    void take(const Json& v)
    {
        if (_list == InboundList::players)
            (_player ? *_player : _player.emplace()).take(_elementKey, v);
        else
            (_game ? *_game : _game.emplace()).take(_elementKey, v);
    }
    void finishElement()
    {
        if (_list == InboundList::players) {
            if (_reused >= 0) {
                _players.append(_seenPlayers.record(_reused));
            } else {
                LobbyPlayer player = (_player ? *_player : _player.emplace()).finish();
                if (_seen)
                    inboundShare(_seen->sharedTexts, player);
                _players.append(std::move(player));
            }
            _playerSpans.push_back({_elementAt, _elementLength, _elementLeft - _budget.left()});
            _playerStarts.push_back(_reused >= 0 ? _seenPlayers.start(_reused) : elementStart());
        } else if (_reused >= 0) {
            _games.append(_seenGames.record(_reused));
            _gameSpans.push_back({_elementAt, _elementLength, _elementLeft - _budget.left()});
            _gameStarts.push_back(_seenGames.start(_reused));
        } else if (std::optional<OngoingGame> game = (_game ? *_game : _game.emplace()).finish()) {
            _games.append(std::move(*game));
            _gameSpans.push_back({_elementAt, _elementLength, _elementLeft - _budget.left()});
            _gameStarts.push_back(elementStart());
        } else {
            _listBroken = true;
            return;
        }
        _from.append(qint32(_reused));
    }
    // The start hash of the element just read: one taken over had the same text.
    size_t elementStart() const { return inboundStartHash(QStringView(_frame).mid(_elementAt, _elementLength)); }
    void finishList()
    {
        // The places taken over from are only told of a list that is remembered.
        LobbyListOrigin origin;
        if (_seen)
            origin.from = std::exchange(_from, {});
        if (_list == InboundList::players)
            result.players =
                LobbyInbound::Streamed<LobbyPlayer>{std::exchange(_players, {}), _listBroken, std::move(origin)};
        else
            result.games = LobbyInbound::Streamed<OngoingGame>{std::exchange(_games, {}), _listBroken, std::move(origin)};
        _list = InboundList::none;
    }

public:
    Json message() { return _message.take(); }
    // A list that a later member of the same name replaced does not count.
    void dropListsReplacedLater()
    {
        const Json& m = _message.root();
        if (m.is_object() && m.contains("players"))
            result.players.reset();
        if (m.is_object() && m.contains("games"))
            result.games.reset();
    }

private:
    const QString& _frame;
    const int _maxDepth;
    LobbySeenLists* const _seen;
    InboundSeen<LobbyPlayer> _seenPlayers;
    InboundSeen<OngoingGame> _seenGames;
    // Values of elements taken over from the last list count as if read: a text is
    // refused at the same bound however it is read.
    kvjson::ValueBudget _budget;
    int _depth = 0;
    JsonTreeBuilder _message;
    std::string _topKey;
    std::string _type;

    InboundList _list = InboundList::none;
    int _listDepth = 0;
    bool _listBroken = false;
    bool _skipping = false;
    QList<LobbyPlayer> _players;
    QList<OngoingGame> _games;
    std::optional<LobbyPlayerReading> _player;
    std::optional<OngoingGameReading> _game;
    std::string _elementKey;
    JsonTreeBuilder _element;

    // The present element: where its members start, up to where, and the element of the
    // last list it is, if any.
    qsizetype _elementAt = 0;
    qsizetype _elementLength = 0;
    qsizetype _elementLeft = 0;  // the values left before its members
    qsizetype _reused = -1;
    std::vector<SeenList<LobbyPlayer>::Span> _playerSpans;
    std::vector<SeenList<OngoingGame>::Span> _gameSpans;
    std::vector<size_t> _playerStarts;
    std::vector<size_t> _gameStarts;
    QList<qint32> _from;  // per element of the list read: its place in the last list, -1 when read anew
};

}  // namespace

quint64 LobbySeenLists::firstSerial()
{
    // Far from the end, so the serials never wrap to 0.
    return (QRandomGenerator::global()->generate64() >> 2) + 1;
}

LobbyInbound LobbyInbound::read(const QString& frame, const kvjson::JsonLimits& bounds, LobbySeenLists* seen)
{
    InboundReader reader(frame, bounds, seen);
    if (kvjson::scan(frame, reader) != kvjson::ScanEnd::read)
        return LobbyInbound();
    reader.dropListsReplacedLater();
    reader.remember();
    LobbyInbound inbound = std::move(reader.result);
    inbound.message = reader.message();
    return inbound;
}
