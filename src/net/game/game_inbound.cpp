#include "net/game/game_inbound.h"

#include "net/game/game_bounds.h"
#include "net/game/state_fields.h"
#include "util/json/json_bounded.h"
#include "util/json/json_scan.h"
#include "util/json/json_tree_builder.h"

#include <algorithm>
#include <cstring>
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

// How many code units two texts begin with alike.
qsizetype frameCommonPrefix(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    constexpr qsizetype kBlock = 256;
    qsizetype i = 0;
    while (i + kBlock <= n && std::memcmp(a.utf16() + i, b.utf16() + i, kBlock * sizeof(char16_t)) == 0)
        i += kBlock;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// Reads a frame of the game link. Outside the state it builds the message as the
// library's tree parser does; the state of an "update" or "joined" named before it goes
// member by member into a GameStateReading, its lists entry by entry, and only its
// smaller objects (clock, players, …) become JSON values first. What comes again as the
// last reading saw it is taken over from there unread. The message keeps the state's
// "move_no" alone, which the move events read.
class GameFrameReader final : public kvjson::ScanHandler {
public:
    GameFrameReader(const QString& frame, int maxDepth, const SeenUpdate* seen)
        : _frame(frame), _maxDepth(maxDepth), _seen(seen)
    {
        _next.frame = frame;
    }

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

    // The entries of the state's members: the board's read straight from the text while
    // they are plain integers; the archived moves' that come again as the last reading saw
    // them taken over, and the end of each entry read here noted for the next reading; any
    // other object or list taken over whole when it comes again as it was.
    Entries entries(QStringView rest, bool object) override
    {
        if (!_inState || _depth != kFrameListDepth)
            return {};
        switch (_mode) {
        case FrameMemberMode::board:
            return {boardEntries(rest), false};
        case FrameMemberMode::archive:
            return archiveEntries(rest);
        case FrameMemberMode::observers:
        case FrameMemberMode::tree:
            return memberEntries(rest, object);
        }
        return {};
    }
    void entryEnd(qsizetype at) override
    {
        if (_mode != FrameMemberMode::archive) {
            _memberLength = at;
            return;
        }
        ArchivedMoves& moves = _reading.archivedMoves();
        if (moves.size() == ++_archiveItems)
            moves.setTextEnd(at, _archiveLeft - _budget.left());
        else
            _archiveTracked = false;  // an entry that is not a list: the next reading starts over
    }

    // What this reading saw, for the next.
    SeenUpdate takeSeen()
    {
        if (_archiveTracked && _state) {
            _next.archiveAt = _archiveAt;
            _next.moves = _state->archiveMoves;
        }
        return std::move(_next);
    }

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
            _memberTracked = false;
            _memberHit = nullptr;
            if (!object && _stateKey == "board") {
                _mode = FrameMemberMode::board;
                _board.clear();
                _board.reserve(kFrameBoardPoints);
                _boardBroken = false;
            } else if (!object && _stateKey == "archive_moves") {
                _mode = FrameMemberMode::archive;
            } else if (!object && _stateKey == "observers") {
                _mode = FrameMemberMode::observers;
                _observers.clear();
                _watchersPast = false;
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
            if (closing != kFrameListDepth)
                return observerClose(closing);
            if (_memberHit)
                _observers = _memberHit->observers;
            _reading.observers(_observers);
            noteMember(false, nullptr, _observers);
            return true;
        case FrameMemberMode::tree:
            _member.close();
            if (closing == kFrameListDepth) {
                Json built = _member.take();
                std::shared_ptr<const Json> value =
                    _memberHit ? _memberHit->value : std::make_shared<const Json>(std::move(built));
                _reading.value(*value);
                const bool object = value->is_object();
                noteMember(object, std::move(value), {});
            }
            return true;
        }
        return true;
    }

    // A member whose text is the one the last reading saw, up to its closing bracket.
    Entries memberEntries(QStringView rest, bool object)
    {
        _memberAt = rest.utf16() - QStringView(_frame).utf16();
        _memberLength = 0;
        _memberLeft = _budget.left();
        _memberTracked = true;
        if (!_seen)
            return {0, true};
        const auto seen = std::find_if(_seen->members.cbegin(), _seen->members.cend(),
                                       [&](const SeenUpdate::Member& m) { return m.key == _stateKey; });
        if (seen == _seen->members.cend() || seen->object != object
            || !rest.startsWith(QStringView(_seen->frame).mid(seen->at, seen->length)))
            return {0, true};
        qsizetype end = seen->length;
        while (end < rest.size() && (rest[end] == u' ' || rest[end] == u'\t' || rest[end] == u'\n' || rest[end] == u'\r'))
            ++end;
        if (end == rest.size() || rest[end] != (object ? u'}' : u']') || !_budget.take(seen->values))
            return {0, true};
        _memberHit = &*seen;
        _memberLength = seen->length;
        return {seen->length, false};
    }

    void noteMember(bool object, std::shared_ptr<const Json> value, const QList<PlayerInfo>& observers)
    {
        if (!_memberTracked)
            return;
        _next.members.push_back(SeenUpdate::Member{_stateKey, object, _memberAt, _memberLength,
                                                   _memberLeft - _budget.left(), std::move(value), observers});
    }

    Entries archiveEntries(QStringView rest)
    {
        _archiveAt = rest.utf16() - QStringView(_frame).utf16();
        _archiveLeft = _budget.left();
        _archiveTracked = true;
        _archiveItems = 0;
        if (!_seen || _seen->archiveAt < 0 || _seen->moves.isEmpty())
            return {0, true};
        const ArchivedMoves& before = _seen->moves;
        const QStringView was = QStringView(_seen->frame).mid(_seen->archiveAt, before.textEnd(before.size() - 1));
        const qsizetype same = before.entriesWithin(frameCommonPrefix(rest, was));
        if (same == 0 || !_budget.take(before.valuesTo(same - 1)))
            return {0, true};
        _reading.archivedMoves() = before.first(same);
        _archiveItems = same;
        return {before.textEnd(same - 1), true};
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

    // Board entries of at most 9 digits in JSON's spelling of integers, each followed by a
    // comma or the end: the code units up to the end of the last one taken. An entry of
    // another spelling (a real, a longer number, anything but a number) is left to the
    // events, as is everything after it.
    qsizetype boardEntries(QStringView rest)
    {
        const char16_t* const begin = rest.utf16();
        const char16_t* const end = begin + rest.size();
        const auto digit = [](char16_t c) { return c >= '0' && c <= '9'; };
        const auto space = [](char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        qsizetype count = _board.size();
        _board.resize(std::max(count + kFrameBoardPoints, _board.capacity()));
        int* out = _board.data();
        const char16_t* taken = begin;
        for (const char16_t* p = begin;;) {
            // The usual spelling first: one digit and a comma.
            for (; end - p >= 2 && digit(p[0]) && p[1] == ',' && count < _board.size(); p += 2) {
                out[count++] = p[0] - '0';
                taken = p + 1;
            }
            const bool negative = p < end && *p == '-';
            if (negative)
                ++p;
            if (p == end || !digit(*p))
                break;
            const char16_t* const first = p;
            int magnitude = 0;
            if (*p == '0')
                ++p;
            else
                for (; p < end && digit(*p) && p - first < 9; ++p)
                    magnitude = magnitude * 10 + (*p - '0');
            if (p < end && (digit(*p) || *p == '.' || *p == 'e' || *p == 'E'))
                break;
            if (count == _board.size()) {
                _board.resize(count * 2);
                out = _board.data();
            }
            out[count++] = negative ? -magnitude : magnitude;
            taken = p;
            while (p < end && space(*p))
                ++p;
            if (p == end || *p != ',')
                break;
            ++p;
            while (p < end && space(*p))
                ++p;
        }
        _board.resize(count);
        return taken - begin;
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
            // More watchers than a game has: none are taken, and none more are held.
            if (_observers.size() == game_bounds::kWatchers) {
                _watchersPast = true;
                _observers.clear();
            }
            if (!_watchersPast)
                _observers.append(std::move(_observer));
            _observerOpen = false;
            return true;
        }
        _member.close();
        if (closing == kFrameEntryDepth + 1)
            _observer.take(_observerKey, _member.take());
        return true;
    }

    const QString& _frame;
    const int _maxDepth;
    const SeenUpdate* const _seen;
    SeenUpdate _next;
    // Values taken over from the last reading count as if read: a text is refused at the
    // same bound however it is read.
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
    QList<PlayerInfo> _observers;
    bool _watchersPast = false;

    // The present member of the state, when it is an object or a list.
    qsizetype _memberAt = 0;
    qsizetype _memberLength = 0;
    qsizetype _memberLeft = 0;  // the values left before its entries
    bool _memberTracked = false;
    const SeenUpdate::Member* _memberHit = nullptr;  // taken over from the last reading

    qsizetype _archiveAt = -1;
    qsizetype _archiveLeft = 0;  // the values left before its entries
    bool _archiveTracked = false;
    qsizetype _archiveItems = 0;
};

}  // namespace

GameInbound GameInbound::read(const QString& frame, int maxDepth, SeenUpdate* seen)
{
    GameInbound inbound;
    GameFrameReader reader(frame, maxDepth, seen);
    switch (kvjson::scan(frame, reader)) {
    case kvjson::ScanEnd::read:
        if (seen && reader.stateStreamed())
            *seen = reader.takeSeen();
        inbound.message = reader.takeMessage();
        inbound._stateStreamed = reader.stateStreamed();
        inbound._state = reader.takeState();
        return inbound;
    case kvjson::ScanEnd::refused:
        if (!reader.needsWhole())
            return inbound;  // nested too deep
        break;
    case kvjson::ScanEnd::broken:
        inbound.message = Json(Json::value_t::discarded);
        return inbound;
    }
    inbound.message = kvjson::parseBounded(QStringView(frame),
                                           kvjson::JsonLimits{maxDepth, game_bounds::kMessage.maxValues,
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
    return GameState::fromJson(*value);
}
