/*
 * Keeps the shared state of one study room and applies its members' requests to it. A request
 * enters through act(), is checked against the member's grants or the edit right, changes the
 * state and goes out as an event through broadcast(); refusals go to the asker alone. One member
 * at a time holds the edit right, on a lease that acquire and touch renew and that _free() ends on
 * confirm, on leaving or on expiry. What the room keeps is gathered by snapshot(), so someone who
 * joins late starts from the same state that the events built up for the others.
 */
#include "localservice/study_table.h"

#include "util/text/num_read.h"

#include <algorithm>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString kNoRight = u"操作権限がありません"_s;
const QString kWatchOnly = u"検討見学の方は操作できません。"_s;
const QString kNoLine = u"参考図が存在しません"_s;

bool tableIsText(const Json& message, const char* key, const char* text)
{
    const Json* v = kvjson::member(message, key);
    return v && v->is_string() && v->get_ref<const Json::string_t&>() == text;
}

// Null stands for an absent field, so the result can go straight into a reply or a number reader.
Json tableSent(const Json& message, const char* key)
{
    const Json* v = kvjson::member(message, key);
    return v ? *v : Json();
}

// A message of the type with the fields after it.
Json tableTyped(const char* type, const Json& fields)
{
    Json message{{"type", type}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        message[it.key()] = *it;
    return message;
}

// [x, y] of a layer's key "x,y".
Json tablePointOf(const QString& key)
{
    const QStringList xy = key.split(u',');
    return Json::array({xy.value(0).toInt(), xy.value(1).toInt()});
}

// The letter of a label mark, none for any other mark.
std::optional<QChar> tableLetterOf(const Json& mark)
{
    // Plain marks carry no label and fail here, so the label counting in _op passes over them.
    const QString label = kvjson::stringOr(mark, "label");
    if (!tableIsText(mark, "t", "LB") || label.size() != 1)
        return std::nullopt;
    return label.front();
}

}  // namespace

StudyTable::StudyTable(const QString& gameId, const Json& game, QObject* context, Deliver deliver)
    : _gameId(gameId), _game(game), _context(context), _deliver(std::move(deliver))
{
}

void StudyTable::join(int member, const QString& name, const StudyGrants& grants)
{
    // Entered first, so the lists below already include the newcomer. It hears "joined" with the
    // full snapshot first and then, like the others, the "members" message.
    _members.insert(member, {name, grants});
    Json joined{{"type", "joined"},
                {"snapshot", snapshot()},
                {"role", grants.watchOnly ? "watch" : "join"},
                {"members", _membersList()}};
    if (!grants.notice.isEmpty())
        joined["notice"] = kvjson::fromQString(grants.notice);
    joined["can_kaiwa"] = grants.canKaiwa;
    if (!grants.kaiwaWhy.isEmpty())
        joined["kaiwa_why"] = kvjson::fromQString(grants.kaiwaWhy);
    joined["text_menu_only"] = grants.textMenuOnly;
    joined["can_text"] = grants.canText;
    joined["ai_pro"] = grants.aiPro;
    _deliver(member, joined);
    broadcast(Json{{"type", "members"}, {"members", _membersList()}});
}

void StudyTable::leave(int member)
{
    if (!_members.remove(member))
        return;
    // The member is already out of _members, so neither the freed signal nor the new list is sent
    // to it.
    if (_holder == member)
        _free();
    broadcast(Json{{"type", "members"}, {"members", _membersList()}});
}

void StudyTable::act(int member, const Json& message)
{
    // A request under a handle that is not in the room is dropped without an answer.
    const auto it = _members.constFind(member);
    if (it == _members.constEnd())
        return;
    const Member who = *it;
    const QString type = kvjson::stringOr(message, "type");
    if (type == u"acquire"_s) {
        if (who.grants.watchOnly) {
            _error(member, kWatchOnly);
        } else if (_holder && *_holder != member) {
            // Only the asker is told who holds the right and for how long; nothing changed for the
            // others. A holder that acquires again falls through to the next branch and renews its
            // lease.
            _deliver(member, tableTyped("signal", _signal()));
        } else {
            _holder = member;
            _armLease();
            _broadcastSignal();
        }
    } else if (type == u"touch"_s) {
        // A touch that comes after the lease ran out is ignored and does not take the right back;
        // that needs a new acquire.
        if (_holder == member) {
            _armLease();
            _broadcastSignal();
        }
    } else if (type == u"confirm"_s) {
        if (_holder == member)
            _free();
    } else if (type == u"op"_s) {
        if (_editor(member, who))
            _op(member, tableSent(message, "op"));
    } else if (type == u"set_comment"_s) {
        if (!_editor(member, who))
            return;
        const std::optional<qint64> moveNo = num_read::asIntOrNull(tableSent(message, "move_no"));
        // Comments are keyed by int, so a larger number would be cut to a wrong key. Move 0 is
        // allowed.
        if (!moveNo || *moveNo < 0 || *moveNo > std::numeric_limits<int>::max()) {
            _error(member, u"手番号が正しくありません。"_s);
            return;
        }
        const QString text = kvjson::stringOr(message, "text");
        _comments.insert(int(*moveNo), text);
        broadcast(Json{{"type", "comment_set"}, {"move_no", *moveNo}, {"text", kvjson::fromQString(text)}});
    } else if (type == u"set_ref_comment"_s) {
        if (!_editor(member, who))
            return;
        const QString id = kvjson::stringOr(message, "ref_id");
        RefNode* node = _tree.node(id);
        // The root counts as no line here, so it can neither be commented nor shortened.
        if (!node || node == &_tree.root()) {
            _error(member, kNoLine);
            return;
        }
        node->comment = kvjson::stringOr(message, "text");
        broadcast(Json{{"type", "ref_comment_set"},
                       {"ref_id", kvjson::fromQString(id)},
                       {"text", kvjson::fromQString(node->comment)}});
    } else if (type == u"add_variation"_s) {
        if (!_editor(member, who))
            return;
        QList<Json> moves;
        if (const Json* list = kvjson::member(message, "moves"); list && list->is_array())
            for (const Json& move : *list)
                if (move.is_array())
                    moves.append(move);
        const Json* from = kvjson::member(message, "from_move");
        const std::optional<qint64> fromMove = from ? num_read::asIntOrNull(*from) : std::nullopt;
        // A start below 0 becomes 0 and one beyond int becomes its maximum. Without a readable
        // number it stays empty, and the choice is left to the tree.
        const std::optional<int> start =
            fromMove ? std::optional(int(std::clamp<qint64>(*fromMove, 0, std::numeric_limits<int>::max())))
                     : std::nullopt;
        const QString parent = kvjson::stringOr(message, "parent", u"R"_s);
        const QString comment = kvjson::stringOr(message, "comment");
        const RefTreeAnswer added = _tree.addVariation(parent, moves, start, comment);
        if (!added.ok) {
            _error(member, added.error);
            return;
        }
        Json event = tableTyped("variation_added", _tree.node(added.id)->toJson());
        // The event carries the start as clamped above, or none when none was sent, in place of
        // what the node's own form says.
        event.erase("from_move");
        if (start)
            event["from_move"] = *start;
        event["by"] = kvjson::fromQString(who.name);
        broadcast(event);
    } else if (type == u"delete_variation"_s) {
        if (!_editor(member, who))
            return;
        const QString id = kvjson::stringOr(message, "id");
        RefNode* node = _tree.node(id);
        if (!node || node == &_tree.root()) {
            _error(member, kNoLine);
            return;
        }
        // Keeps the moves before from_move: of 8 moves, 3 keeps the first three, 20 keeps all
        // eight, and a missing number counts as 0 and clears them. The node itself stays in the
        // tree, even with no moves left.
        const qint64 keep = std::clamp<qint64>(num_read::asIntOr(tableSent(message, "from_move"), 0), 0,
                                               node->moves.size());
        node->moves = node->moves.first(keep);
        broadcast(Json{{"type", "variation_deleted"},
                       {"id", kvjson::fromQString(id)},
                       {"from_move", keep},
                       {"by", kvjson::fromQString(who.name)}});
    } else if (type == u"kaiwa"_s) {
        // Talking depends on the grant alone and not on the edit right, so watchers may be allowed
        // to talk too.
        if (!who.grants.canKaiwa) {
            _error(member, who.grants.kaiwaWhy.isEmpty() ? u"この検討室では会話はできません。"_s : who.grants.kaiwaWhy);
            return;
        }
        const QString text = kvjson::stringOr(message, "text");
        if (text.isEmpty())
            return;
        const Json line{{"by", kvjson::fromQString(who.name)}, {"text", kvjson::fromQString(text)}};
        // Kept for the snapshot, so later joiners see the earlier talk.
        _kaiwa.push_back(line);
        broadcast(Json{{"type", "kaiwa"}, {"by", line["by"]}, {"text", line["text"]}});
    } else if (type == u"ai_pro_home"_s || type == u"ai_pro_start"_s) {
        _aiPro(member, who, type, message);
    } else {
        _error(member, u"unknown type"_s);
    }
}

void StudyTable::setMoves(const Json& moves)
{
    // The whole list is replaced, also in the stored game, so later snapshots carry the new moves.
    _game["moves"] = moves;
    broadcast(Json{{"type", "moves"}, {"moves", moves}});
}

void StudyTable::broadcast(const Json& message)
{
    // keys() gives a copy, so a delivery that leads to a join or leave does not upset the loop.
    for (const int member : _members.keys())
        _deliver(member, message);
}

std::optional<QString> StudyTable::holder() const
{
    return _holder ? std::optional(_members.value(*_holder).name) : std::nullopt;
}

Json StudyTable::snapshot() const
{
    Json comments = Json::object();
    // JSON object keys are text, so the comment on move 12 is stored under "12".
    for (auto it = _comments.cbegin(); it != _comments.cend(); ++it)
        comments[QString::number(it.key()).toStdString()] = kvjson::fromQString(it.value());
    Json positions = Json::object();
    for (auto layer = _layers.cbegin(); layer != _layers.cend(); ++layer) {
        // _op creates a layer as soon as a position is named, and deletions can empty one; such
        // layers are left out.
        if (layer->isEmpty())
            continue;
        Json symbols = Json::object();
        for (auto mark = layer->cbegin(); mark != layer->cend(); ++mark)
            symbols[mark.key().toStdString()] = mark.value();
        positions[kvjson::fromQString(layer.key())] = Json{{"symbols", std::move(symbols)}};
    }
    Json snapshot{{"game", _game},
                  {"comments", std::move(comments)},
                  {"ref_tree", _tree.toJson()},
                  {"symbols", {{"pos", std::move(positions)}}}};
    if (!_view.is_null())
        snapshot["view"] = _view;
    snapshot["signal"] = _signal();
    snapshot["kaiwa"] = _kaiwa;
    return snapshot;
}

void StudyTable::_error(int member, const QString& text)
{
    _deliver(member, Json{{"type", "error"}, {"error", kvjson::fromQString(text)}});
}

Json StudyTable::_signal() const
{
    if (!_holder)
        return Json{{"state", "free"}, {"remaining", 0}};
    // The lease may have passed its end before its timer fires, and the time left must not go
    // negative.
    const qint64 leftMs = std::max<qint64>(0, _leaseEndMs - Clock::current().monotonicMs());
    return Json{{"state", "busy"},
                {"holder", kvjson::fromQString(_members.value(*_holder).name)},
                {"remaining", (leftMs + 500) / 1000}};
}

void StudyTable::_broadcastSignal()
{
    broadcast(tableTyped("signal", _signal()));
}

void StudyTable::_armLease()
{
    // The end time is moved together with the timer, because _signal() counts the remaining
    // seconds from it.
    _leaseEndMs = Clock::current().monotonicMs() + kLeaseMs;
    _lease = Clock::current().singleShot(kLeaseMs, _context, [this] { _free(); });
}

void StudyTable::_free()
{
    // The holder is cleared before the broadcast so that the signal reads "free". The view belongs
    // to the holder and goes too; marks, comments and lines stay.
    _holder.reset();
    _lease.cancel();
    _view = Json();
    _broadcastSignal();
}

bool StudyTable::_editor(int member, const Member& who)
{
    // Grants need no check for the holder, since acquire turns watchers away. Others get the error
    // from here, so callers just return on false.
    if (_holder == member)
        return true;
    _error(member, who.grants.watchOnly ? kWatchOnly : kNoRight);
    return false;
}

void StudyTable::_op(int member, const Json& op)
{
    const QString act = kvjson::stringOr(op, "act");
    const QString sub = kvjson::stringOr(op, "sub");
    const Json* posValue = kvjson::member(op, "pos");
    // Without a position the marks stay with the members' boards; the room keeps none.
    Layer scratch;
    // Naming a new position creates its layer. Marks put on the scratch layer vanish when the
    // method returns, but the op is still broadcast.
    Layer& layer = posValue && posValue->is_string() ? _layers[kvjson::textForm(*posValue)] : scratch;
    const auto pointsOf = [this, &op] {
        QStringList keys;
        if (const Json* points = kvjson::member(op, "points"); points && points->is_array())
            for (const Json& point : *points)
                if (const std::optional<QString> key = _pointKey(point))
                    keys.append(*key);
        return keys;
    };
    // Goes out as it was sent, except that label adds the chosen letter and del_cascade the
    // cleared points.
    Json echo = op;
    if (act == u"mark"_s || (act == u"kt96"_s && sub == u"mark"_s)) {
        const QString kind = kvjson::stringOr(op, "t", act == u"mark"_s ? u"CR"_s : u"ST"_s);
        for (const QString& key : pointsOf())
            layer[key] = Json{{"t", kvjson::fromQString(kind)}};
    } else if (act == u"del"_s || (act == u"kt96"_s && sub == u"del"_s)) {
        for (const QString& key : pointsOf())
            layer.remove(key);
    } else if (act == u"label"_s) {
        const std::optional<QString> key = _pointKey(tableSent(op, "point"));
        const QChar first = tableIsText(op, "kind", "small") ? u'a' : u'A';
        QChar letter = first;
        // Finds the letter after the highest one used in the same case, without filling gaps: with
        // A and C on the board the next is D. Small letters are counted apart. On the scratch
        // layer nothing is used yet, so the first letter comes out.
        for (const Json& mark : std::as_const(layer))
            if (const std::optional<QChar> used = tableLetterOf(mark);
                used && used->isUpper() == first.isUpper() && *used >= letter)
                letter = QChar(used->unicode() + 1);
        // Past Z or z there is nothing left to give; a point off the board is refused with the
        // same message.
        if (!key || letter.unicode() > first.unicode() + 25) {
            _error(member, u"これ以上の記号は付けられません。"_s);
            return;
        }
        layer[*key] = Json{{"t", "LB"}, {"label", QString(letter).toStdString()}};
        // The room picks the letter, so the members, the sender included, learn it from the echo.
        echo["label"] = QString(letter).toStdString();
    } else if (act == u"del_cascade"_s) {
        // The label at the point and every later letter of its case.
        const std::optional<QString> key = _pointKey(tableSent(op, "point"));
        if (!key)
            return;
        // Read before the loop, which removes the mark at this point. With A, B, C and a small b,
        // a cascade at B clears B and C and leaves A and b; at a mark without a letter it clears
        // that mark alone.
        const std::optional<QChar> letter = tableLetterOf(layer.value(*key));
        Json cleared = Json::array();
        for (const QString& k : layer.keys())
            if (const std::optional<QChar> other = tableLetterOf(layer.value(k));
                k == *key || (letter && other && other->isUpper() == letter->isUpper() && *other > *letter)) {
                layer.remove(k);
                cleared.push_back(tablePointOf(k));
            }
        // The room may hold no mark there, as with ops sent without a position, yet the boards
        // still need to be told which point to clear.
        if (cleared.empty())
            cleared.push_back(tablePointOf(*key));
        echo["points"] = std::move(cleared);
    } else if (act == u"kt96"_s && sub == u"view"_s) {
        // Only a literal true ends the view; any other value is treated as a new view.
        if (tableSent(op, "end") == Json(true)) {
            _view = Json();
        } else {
            // Stored without its op wrapping for later snapshots; the others get the op itself
            // through the broadcast below.
            _view = op;
            _view.erase("act");
            _view.erase("sub");
        }
    } else if (act != u"kt96"_s) {
        _error(member, u"unknown_op"_s);
        return;
    }
    broadcast(Json{{"type", "op"}, {"op", std::move(echo)}});
}

void StudyTable::_aiPro(int member, const Member& who, const QString& type, const Json& message)
{
    // The asker's `req` goes back unchanged in each answer, so it can match replies to requests;
    // it is null when none was sent.
    Json reply{{"type", "ai_pro_reply"}, {"req", tableSent(message, "req")}};
    if (!who.grants.aiPro) {
        reply["ok"] = false;
        reply["status"] = 403;
        reply["error"] = "この検討室では合同の AI 検討はできません。";
        _deliver(member, reply);
        return;
    }
    if (!_aiBook) {
        reply["ok"] = false;
        reply["status"] = 503;
        reply["error"] = "AI 検討はいまご利用になれません。";
        _deliver(member, reply);
        return;
    }
    if (type == u"ai_pro_home"_s) {
        reply["ok"] = true;
        reply["body"] = _aiBook->jointHome(_gameId, who.name);
        _deliver(member, reply);
        return;
    }
    qint64 id = 0;
    // The room's own answer goes first; the job list follows from the book's change.
    if (const std::optional<QString> refused =
            _aiBook->startJoint(_gameId, tableSent(message, "body"), who.name, &id)) {
        reply["ok"] = false;
        reply["status"] = 400;
        reply["error"] = kvjson::fromQString(*refused);
    } else {
        reply["ok"] = true;
        reply["body"] = Json{{"job_id", id}, {"notice", "合同の AI 検討を受け付けました。"}};
    }
    _deliver(member, reply);
}

Json StudyTable::_membersList() const
{
    Json list = Json::array();
    // One entry per handle, so a name that joined on two lines is listed twice.
    for (const Member& m : _members)
        list.push_back(Json{{"name", kvjson::fromQString(m.name)}, {"role", m.grants.watchOnly ? "watch" : "join"}});
    return list;
}

std::optional<QString> StudyTable::_pointKey(const Json& point) const
{
    // A game without a readable size counts as 19. On a size of 9, [8,0] gives "8,0" and [9,0]
    // gives nothing.
    const int size = int(num_read::asIntOr(tableSent(_game, "size"), 19));
    // Whole numbers only: 3.0 is refused. Elements after the second are ignored.
    if (!point.is_array() || point.size() < 2 || !point[0].is_number_integer() || !point[1].is_number_integer())
        return std::nullopt;
    const qint64 x = point[0].get<qint64>();
    const qint64 y = point[1].get<qint64>();
    if (x < 0 || y < 0 || x >= size || y >= size)
        return std::nullopt;
    return u"%1,%2"_s.arg(x).arg(y);
}
