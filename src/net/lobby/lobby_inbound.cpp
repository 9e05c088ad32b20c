#include "net/lobby/lobby_inbound.h"

#include "net/lobby/lobby_bounds.h"
#include "util/json/json_scan.h"
#include "util/json/json_tree_builder.h"

#include <optional>
#include <string>
#include <utility>

namespace {

// Which list, if any, the parser is reading into records.
enum class InboundList { none, players, games };

class InboundReader final : public nlohmann::json_sax<Json> {
public:
    explicit InboundReader(const kvjson::JsonLimits& bounds) : _maxDepth(bounds.maxDepth), _budget(bounds.maxValues) {}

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

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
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

    bool open(Json container)
    {
        if (++_depth > _maxDepth || !_budget.take())
            return false;
        if (_list == InboundList::none) {
            const InboundList list = _depth == 2 && container.is_array() ? listOf(_topKey) : InboundList::none;
            if (list == InboundList::none) {
                _message.open(std::move(container));
                return true;
            }
            _list = list;
            _listDepth = _depth;
            _listBroken = false;
            _players.clear();
            _games.clear();
            _message.root().erase(_topKey);  // a member met twice counts the last time
            return true;
        }
        if (_skipping)
            return true;
        if (_depth == _listDepth + 1) {
            // An element past the list's bound breaks it as one of the wrong kind does.
            if (container.is_object() && elementsRead() < elementBound())
                startElement();
            else
                _skipping = _listBroken = true;
            return true;
        }
        _element.open(std::move(container));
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
        _player = LobbyPlayerReading();
        _game = OngoingGameReading();
    }
    void take(const Json& v)
    {
        if (_list == InboundList::players)
            _player.take(_elementKey, v);
        else
            _game.take(_elementKey, v);
    }
    void finishElement()
    {
        if (_list == InboundList::players) {
            _players.append(_player.finish());
        } else if (std::optional<OngoingGame> game = _game.finish()) {
            _games.append(std::move(*game));
        } else {
            _listBroken = true;
        }
    }
    void finishList()
    {
        if (_list == InboundList::players)
            result.players = LobbyInbound::Streamed<LobbyPlayer>{std::exchange(_players, {}), _listBroken};
        else
            result.games = LobbyInbound::Streamed<OngoingGame>{std::exchange(_games, {}), _listBroken};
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
    const int _maxDepth;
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
    LobbyPlayerReading _player;
    OngoingGameReading _game;
    std::string _elementKey;
    JsonTreeBuilder _element;
};

}  // namespace

LobbyInbound LobbyInbound::read(QByteArrayView utf8, const kvjson::JsonLimits& bounds)
{
    std::optional<InboundReader> reader(std::in_place, bounds);
    switch (kvjson::scan(utf8, *reader)) {
    case kvjson::ScanEnd::read:
        break;
    case kvjson::ScanEnd::refused:
        return LobbyInbound();
    case kvjson::ScanEnd::unsure: {
        // What the fast reader leaves to the library is read again from the start.
        reader.emplace(bounds);
        const char* begin = utf8.data();
        if (!begin || !Json::sax_parse(begin, begin + utf8.size(), &*reader))
            return LobbyInbound();
        break;
    }
    }
    reader->dropListsReplacedLater();
    LobbyInbound inbound = std::move(reader->result);
    inbound.message = reader->message();
    return inbound;
}
