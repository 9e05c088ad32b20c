#include "net/game/game_inbound.h"

#include "net/game/game_bounds.h"
#include "net/game/state_fields.h"
#include "util/json/json_bounded.h"
#include "util/json/json_scan.h"
#include "util/json/json_tree_builder.h"

#include <string>
#include <utility>

namespace {

// How deep the values of a state read on the way sit while they are read: the message's
// members at 1, the state's members at 2, the entries of its lists at 3, the members of
// those entries at 4.
constexpr int kFrameStateDepth = 2;
constexpr int kFrameListDepth = 3;
constexpr int kFrameEntryDepth = 4;
// Room for the points of the largest board played, so that reading one grows no list.
constexpr qsizetype kFrameBoardPoints = 19 * 19;

// What a list or object value of a state member becomes.
enum class FrameMemberMode {
    board,      // integers straight into the board
    archive,    // each entry that is a list, into the archived moves
    observers,  // each entry that is an object, member by member into a PlayerInfo
    tree,       // a JSON value, handed to the state's reading whole
};

// Reads a frame of the game link. Outside the state it builds the message as the
// library's tree parser does; the state of an "update" or "joined" named before it goes
// member by member into a GameStateReading, its lists entry by entry, and only its
// smaller objects (clock, players, …) become JSON values first. The message keeps the
// state's "move_no" alone, which the move events read.
class GameFrameReader final : public nlohmann::json_sax<Json> {
public:
    explicit GameFrameReader(int maxDepth) : _maxDepth(maxDepth) {}

    bool null() override
    {
        if (!inFlatMove())
            return scalar(Json());
        _reading.archivedMoves().addNull();
        return true;
    }
    bool boolean(bool v) override
    {
        if (!inFlatMove())
            return scalar(Json(v));
        _reading.archivedMoves().addBool(v);
        return true;
    }
    bool number_integer(number_integer_t v) override
    {
        if (inBoard())
            return boardEntry(StateFields::clampToInt(qint64(v)));
        if (!inFlatMove())
            return scalar(Json(v));
        _reading.archivedMoves().addInteger(v);
        return true;
    }
    bool number_unsigned(number_unsigned_t v) override
    {
        if (inBoard())
            return boardEntry(StateFields::clampToInt(quint64(v)));
        if (!inFlatMove())
            return scalar(Json(v));
        _reading.archivedMoves().addUnsigned(v);
        return true;
    }
    bool number_float(number_float_t v, const string_t&) override
    {
        if (!inFlatMove())
            return scalar(Json(v));
        _reading.archivedMoves().addReal(v);
        return true;
    }
    bool string(string_t& v) override
    {
        if (!inFlatMove())
            return scalar(Json(std::move(v)));
        _reading.archivedMoves().addText(v);
        return true;
    }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override { return !_inState ? messageKey(k) : _depth == kFrameStateDepth ? stateKey(k) : memberKey(k); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    bool needsWhole() const { return _needsWhole; }
    bool stateStreamed() const { return _stateStreamed; }
    Json takeMessage() { return _tree.take(); }
    std::optional<GameState> takeState() { return std::move(_state); }

private:
    static Json container(bool object) { return object ? Json::object() : Json::array(); }

    bool readWhole()
    {
        _needsWhole = true;
        return false;
    }

    // The message outside the state.

    bool messageKey(std::string& k)
    {
        if (_depth == 1) {
            // A second type or state after the state was read could change what the
            // message is: such a text is read whole.
            if (_stateStreamed && (k == "type" || k == "state"))
                return readWhole();
            _topKey = k;
        }
        _tree.key(std::move(k));
        return true;
    }

    bool scalar(Json&& v)
    {
        if (!_budget.take())
            return false;
        if (_inState)
            return stateScalar(std::move(v));
        if (_depth == 1 && _topKey == "type")
            _type = v.is_string() ? v.get_ref<const std::string&>() : std::string();
        _tree.value(std::move(v));
        return true;
    }

    bool open(bool object)
    {
        if (++_depth > _maxDepth || !_budget.take())
            return false;
        if (_inState)
            return stateOpen(object);
        if (_depth == kFrameStateDepth && _topKey == "type")
            _type.clear();
        if (_depth == kFrameStateDepth && object && _topKey == "state" && !_stateStreamed
            && (_type == "update" || _type == "joined")) {
            _inState = _stateStreamed = true;
        }
        _tree.open(container(object));
        return true;
    }

    bool close()
    {
        const int closing = _depth--;
        if (_inState && closing > kFrameStateDepth)
            return stateClose(closing);
        if (_inState) {
            _inState = false;
            _state = _reading.finish();
        }
        _tree.close();
        return true;
    }

    // The state's members.

    bool stateKey(std::string& k)
    {
        if (!_reading.key(k))
            return readWhole();
        _stateKey = std::move(k);
        return true;
    }

    bool stateScalar(Json&& v)
    {
        if (_depth == kFrameStateDepth) {
            if (_stateKey == "move_no") {
                _tree.key(_stateKey);
                _tree.value(Json(v));
            }
            _reading.value(std::move(v));
            return true;
        }
        switch (_mode) {
        case FrameMemberMode::board:
            _boardBroken = true;  // an entry that is no integer
            return true;
        case FrameMemberMode::archive:
            return archiveScalar(std::move(v));
        case FrameMemberMode::observers:
            return observerScalar(std::move(v));
        case FrameMemberMode::tree:
            _member.value(std::move(v));
            return true;
        }
        return true;
    }

    bool stateOpen(bool object)
    {
        if (_depth == kFrameListDepth) {
            _mode = FrameMemberMode::tree;
            if (!object && _stateKey == "board") {
                _mode = FrameMemberMode::board;
                _board.clear();
                _board.reserve(kFrameBoardPoints);
                _boardBroken = false;
            } else if (!object && _stateKey == "archive_moves") {
                _mode = FrameMemberMode::archive;
            } else if (!object && _stateKey == "observers") {
                _mode = FrameMemberMode::observers;
            } else {
                _member.open(container(object));
            }
            return true;
        }
        switch (_mode) {
        case FrameMemberMode::board:
            _boardBroken = true;  // an entry that is a list or an object
            return true;
        case FrameMemberMode::archive:
            return archiveOpen(object);
        case FrameMemberMode::observers:
            return observerOpen(object);
        case FrameMemberMode::tree:
            _member.open(container(object));
            return true;
        }
        return true;
    }

    bool stateClose(int closing)
    {
        switch (_mode) {
        case FrameMemberMode::board:
            if (closing == kFrameListDepth)
                _reading.board(_boardBroken ? std::nullopt : std::optional(std::exchange(_board, {})));
            return true;
        case FrameMemberMode::archive:
            return closing == kFrameListDepth || archiveClose(closing);
        case FrameMemberMode::observers:
            return closing == kFrameListDepth || observerClose(closing);
        case FrameMemberMode::tree:
            _member.close();
            if (closing == kFrameListDepth)
                _reading.value(_member.take());
            return true;
        }
        return true;
    }

    bool memberKey(std::string& k)
    {
        switch (_mode) {
        case FrameMemberMode::board:
            return true;
        case FrameMemberMode::archive:
            if (_entryOpen && _entryNested)
                _member.key(std::move(k));
            return true;
        case FrameMemberMode::observers:
            if (!_observerOpen)
                return true;
            if (_depth == kFrameEntryDepth)
                _observerKey = std::move(k);
            else
                _member.key(std::move(k));
            return true;
        case FrameMemberMode::tree:
            _member.key(std::move(k));
            return true;
        }
        return true;
    }

    bool inBoard() const { return _inState && _mode == FrameMemberMode::board && _depth > kFrameStateDepth; }

    // An integer entry of the board, held within the int range as the board's reader holds
    // it; deeper values belong to an entry that already broke the board.
    bool boardEntry(int n)
    {
        if (_depth == kFrameListDepth)
            _board.append(n);
        return true;
    }

    // Archived moves: the scalars of an entry go straight into the archive as they come;
    // once a list or an object shows up in it, the entry so far becomes the root of a tree
    // built from there on.

    bool inFlatMove() const
    {
        return _inState && _mode == FrameMemberMode::archive && _depth == kFrameEntryDepth && _entryOpen
            && !_entryNested;
    }

    bool archiveScalar(Json&& v)
    {
        // Only an entry that is not a list, or a value inside a nested one, comes here.
        if (_depth == kFrameListDepth || !_entryOpen)
            return true;
        _member.value(std::move(v));
        return true;
    }

    bool archiveOpen(bool object)
    {
        if (_depth == kFrameEntryDepth) {
            _entryOpen = !object;
            _entryNested = false;
            if (_entryOpen)
                _reading.archivedMoves().openEntry();
            return true;
        }
        if (!_entryOpen)
            return true;
        if (!_entryNested) {
            _entryNested = true;
            _member.open(_reading.archivedMoves().takeOpenEntry());
        }
        _member.open(container(object));
        return true;
    }

    bool archiveClose(int closing)
    {
        if (!_entryOpen)
            return true;
        if (closing > kFrameEntryDepth) {
            _member.close();
            return true;
        }
        if (_entryNested) {
            _member.close();
            _reading.archivedMoves().append(_member.take());
        } else {
            _reading.archivedMoves().closeEntry();
        }
        _entryOpen = false;
        return true;
    }

    // Observers: each object entry's members straight into a PlayerInfo; a member that is
    // a list or an object is built as a tree first.

    bool observerScalar(Json&& v)
    {
        if (_depth == kFrameListDepth || !_observerOpen)
            return true;  // an entry that is not an object is skipped
        if (_depth == kFrameEntryDepth)
            _observer.take(_observerKey, v);
        else
            _member.value(std::move(v));
        return true;
    }

    bool observerOpen(bool object)
    {
        if (_depth == kFrameEntryDepth) {
            _observerOpen = object;
            _observer = PlayerInfo();
        } else if (_observerOpen) {
            _member.open(container(object));
        }
        return true;
    }

    bool observerClose(int closing)
    {
        if (!_observerOpen)
            return true;
        if (closing == kFrameEntryDepth) {
            _reading.observer(std::move(_observer));
            _observerOpen = false;
            return true;
        }
        _member.close();
        if (closing == kFrameEntryDepth + 1)
            _observer.take(_observerKey, _member.take());
        return true;
    }

    const int _maxDepth;
    kvjson::ValueBudget _budget{game_bounds::kMessage.maxValues};
    int _depth = 0;
    JsonTreeBuilder _tree;  // the message
    std::string _topKey;    // the last key of the message itself
    std::string _type;      // the last "type" so far, empty when it is no text
    bool _needsWhole = false;

    bool _stateStreamed = false;
    bool _inState = false;
    GameStateReading _reading;
    std::optional<GameState> _state;
    std::string _stateKey;
    FrameMemberMode _mode = FrameMemberMode::tree;
    JsonTreeBuilder _member;  // a member's value, or the part of an entry that nests

    QList<int> _board;
    bool _boardBroken = false;

    bool _entryOpen = false;  // inside an archived move that is a list
    bool _entryNested = false;

    bool _observerOpen = false;  // inside an observer that is an object
    PlayerInfo _observer;
    std::string _observerKey;
};

}  // namespace

GameInbound GameInbound::read(QByteArrayView utf8, int maxDepth)
{
    GameInbound inbound;
    GameFrameReader reader(maxDepth);
    switch (kvjson::scan(utf8, reader)) {
    case kvjson::ScanEnd::read:
        inbound.message = reader.takeMessage();
        inbound._stateStreamed = reader.stateStreamed();
        inbound._state = reader.takeState();
        return inbound;
    case kvjson::ScanEnd::refused:
        if (!reader.needsWhole())
            return inbound;  // nested too deep
        break;
    case kvjson::ScanEnd::unsure:
        break;
    }
    inbound.message = kvjson::parseBounded(utf8, kvjson::JsonLimits{maxDepth, game_bounds::kMessage.maxValues,
                                                                  game_bounds::kMessage.maxEntries,
                                                                  game_bounds::kMessage.maxTextBytes});
    return inbound;
}

std::optional<GameState> GameInbound::takeState()
{
    const auto value = message.find("state");
    if (value == message.end() || !value->is_object())
        return std::nullopt;
    if (_stateStreamed)
        return std::exchange(_state, std::nullopt);
    return GameState::fromJson(std::move(*value));
}
