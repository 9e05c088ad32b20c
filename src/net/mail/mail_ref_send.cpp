/*
 * Reads the reference diagrams that players sent each other, from the reply's list down through
 * sendings and diagrams to moves and marks. Small faults are tolerated: entries of the wrong shape
 * are skipped and unreadable values take fallbacks. A refused diagram refuses its sending, and a
 * refused sending refuses the reply, so a caller gets no partly dropped list.
 */
#include "net/mail/mail_ref_send.h"

#include "net/game/state_fields.h"
#include "net/mail/mail_bounds.h"
#include "net/mail/mail_fields.h"
#include "util/text/code_points.h"
#include "util/text/num_read.h"

namespace {

// The list under `key` when it holds at most `bound` entries: nullptr when absent or no
// list, and `fits` false when longer.
const Json* refsList(const StateFields& s, const char* key, qsizetype bound, bool& fits)
{
    // A value that is no list counts as absent and leaves fits as it was.
    const Json* v = s.value(key);
    if (!v || !v->is_array())
        return nullptr;
    fits = v->size() <= std::size_t(bound);
    return fits ? v : nullptr;
}

int refsWhole(const Json& value, int fallback)
{
    // A number beyond the int range ends at the nearest limit, so 5000000000 becomes 2147483647.
    const std::optional<qint64> n = num_read::asIntOrNull(value);
    return n ? StateFields::clampToInt(*n) : fallback;
}

QString refsWord(const Json& value)
{
    return code_points::cut(kvjson::textFormOrNone(value).value_or(QString()), mail_bounds::kMaxWordChars);
}

}  // namespace

std::optional<MailRefNode> MailRefNode::fromJson(const Json& map)
{
    bool readable = true;
    const StateFields s(map, readable);
    MailRefNode node;
    node.id = mail_fields::word(s, "id");
    if (s.value("parent"))
        node.parent = mail_fields::word(s, "parent");
    node.text = mail_fields::asText(s, "text", mail_bounds::kRefTextChars);
    node.fromMove = s.lenientIntOrNone("from_move");
    bool fits = true;
    if (const Json* moves = refsList(s, "moves", mail_bounds::kRefMoves, fits)) {
        // An entry needs exactly three parts: a pair is skipped, while a triple with an unreadable
        // coordinate stays as a move with -1 there.
        for (const Json& m : *moves)
            if (m.is_array() && m.size() == 3)
                node.moves.append(Json::array({kvjson::fromQString(refsWord(m[0])), refsWhole(m[1], -1), refsWhole(m[2], -1)}));
    }
    if (const Json* marks = refsList(s, "marks", mail_bounds::kRefMarks, fits)) {
        for (const Json& m : *marks)
            if (m.is_array() && m.size() == 3)
                node.marks.append(MailRefMark{refsWhole(m[0], 0), refsWord(m[1]), refsWord(m[2])});
    }
    if (!fits)
        return std::nullopt;
    return node;
}

std::optional<MailRefSend> MailRefSend::fromJson(const Json& map)
{
    bool readable = true;
    const StateFields s(map, readable);
    MailRefSend send;
    // A sending without a readable number gets 0, which refsLoadOps sorts ahead of positive
    // numbers.
    send.no = s.lenientInt64OrNone("no").value_or(0);
    send.name = mail_fields::word(s, "name");
    send.date = mail_fields::word(s, "date");
    bool fits = true;
    // Nodes that are no list give a sending without diagrams; more of them than the bound refuse
    // it.
    if (const Json* nodes = refsList(s, "nodes", mail_bounds::kRefNodes, fits)) {
        for (const Json& entry : *nodes) {
            if (!entry.is_object())
                continue;
            std::optional<MailRefNode> node = MailRefNode::fromJson(entry);
            if (!node)
                return std::nullopt;
            send.nodes.append(std::move(*node));
        }
    }
    if (!fits)
        return std::nullopt;
    return send;
}

std::optional<QList<MailRefSend>> MailRefSend::listOf(const Json& reply)
{
    bool readable = true;
    const StateFields s(reply, readable);
    QList<MailRefSend> sends;
    const Json* list = s.value("sends");
    if (!list)
        return sends;
    // Stricter than refsList: a value that is present but no list is refused here, not taken as
    // absent.
    if (!list->is_array() || list->size() > std::size_t(mail_bounds::kRefSends))
        return std::nullopt;
    for (const Json& entry : *list) {
        if (!entry.is_object())
            continue;
        std::optional<MailRefSend> send = fromJson(entry);
        if (!send)
            return std::nullopt;
        sends.append(std::move(*send));
    }
    return sends;
}
