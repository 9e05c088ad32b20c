// What the mail room's refresh and a study's loading read, in milliseconds a reply (the
// best of seven rounds): an inbox of 1,000 mails naming 200 members, read in one pass as
// the room reads it and, for comparison, through the reply's whole tree; and the reference
// diagrams of a game sent 50 times, each sending 20 diagrams of 5 text lines (100 lines),
// read into their records and turned into additions to the tree.

#include "bench_best.h"
#include "net/mail/mail_box_data.h"
#include "net/mail/mail_box_reader.h"
#include "net/mail/mail_ref_send.h"
#include "net/mail/mail_refs_346.h"
#include "util/json/json.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kRuns = 7;
// Replies in one round; the time comes back in microseconds a reply, and the division by 1000 in
// main makes it milliseconds.
constexpr int kReplies = 20;
constexpr int kMails = 1'000;
constexpr int kMembers = 200;
constexpr int kSendings = 50;
constexpr int kDiagrams = 20;
constexpr int kTextLines = 5;

// Keeps the results in use so that the optimiser cannot remove the reading; a total of zero at the
// end makes main return 1.
std::size_t gRoomSink = 0;

// Serves both as a mail's sender and as the key of "profiles", so the two must come from here to
// match.
std::string memberName(int i)
{
    return "会員" + std::to_string(i);
}

QByteArray inboxReply()
{
    Json messages = Json::array();
    // Each of the 200 names sends five mails. Every third mail is personal and has game_id 0; the
    // others share a game in pairs, i = 4 and i = 5 both giving 501. Every fourth is unread, which
    // makes the 250 stated in the reply's "unread".
    for (int i = 0; i < kMails; ++i)
        messages.push_back(Json{{"id", 10'000 + i},
                                {"game_id", i % 3 ? 500 + i / 3 : 0},
                                {"from", memberName(i % kMembers)},
                                {"to", "太郎"},
                                {"title", "第" + std::to_string(i) + "手のお知らせ"},
                                {"body", "よろしくお願いいたします。次の手を打ちました。\nご検討ください。"},
                                {"created_at", "2025-03-07 10:00:00"},
                                {"kind", i % 2 ? "ranking" : "friendly"},
                                {"has_kifu", i % 5 == 0},
                                {"unread", i % 4 == 0},
                                {"personal", i % 3 == 0},
                                {"my_turn", i % 2 == 0},
                                {"game_status", "playing"},
                                {"refs_no", i % 7 ? 0 : i}});
    Json profiles = Json::object();
    for (int i = 0; i < kMembers; ++i)
        profiles[memberName(i)] = Json{{"rank_label", "三段"}, {"member", "正会員"}, {"region", "東京都"},
                                       {"klass", i % 30}, {"kaikyu_p", i % 50 == 0}};
    return kvjson::dumpBytes(Json{{"ok", true}, {"messages", messages}, {"unread", 250},
                                  {"unprocessed", 12}, {"profiles", profiles}});
}

// Sendings are listed with "no" falling from 50 to 1. Within one, the diagrams form a single
// chain, so each parent stands in the list before the diagram that continues it.
QByteArray refsReply()
{
    Json sends = Json::array();
    for (int s = 0; s < kSendings; ++s) {
        // The sending's number keeps ids apart between sendings, and the digit after "c" equals
        // its "color": s = 3 gives "c2_1735689610003_v" and colour 2.
        const std::string prefix = "c" + std::to_string(1 + s % 2) + "_17356896" + std::to_string(10'000 + s) + "_v";
        Json nodes = Json::array();
        for (int d = 0; d < kDiagrams; ++d) {
            Json moves = Json::array();
            for (int m = 0; m < 20; ++m)
                moves.push_back(Json::array({m % 2 ? "W" : "B", (d + m) % 19, (s + m) % 19}));
            std::string text;
            for (int l = 0; l < kTextLines; ++l)
                text += "この変化では黒が厚くなります（" + std::to_string(l) + "）\n";
            // The first diagram hangs on "R" and names the move it leaves the game at, 40 + s.
            // Later ones name the diagram before them (d = 1 is "_v2" with parent "_v1") and have
            // a null from_move.
            nodes.push_back(Json{{"id", prefix + std::to_string(d + 1)},
                                 {"parent", d ? Json(prefix + std::to_string(d)) : Json("R")},
                                 {"from_move", d ? Json(nullptr) : Json(40 + s)},
                                 {"moves", moves},
                                 {"text", text},
                                 {"marks", Json::array({Json::array({60, "TR", ""}), Json::array({61, "LB", "A"}),
                                                        Json::array({62, "CR", ""}), Json::array({63, "LB", "B"})})}});
        }
        sends.push_back(Json{{"no", kSendings - s}, {"color", 1 + s % 2}, {"name", memberName(s % 2)},
                             {"date", "2025-03-07 10:00:00"}, {"title", "参考図"}, {"body", "ご参考に"},
                             {"nodes", nodes}});
    }
    return kvjson::dumpBytes(Json{{"ok", true}, {"sends", sends}});
}

}  // namespace

int main()
{
    const QByteArray inbox = inboxReply();
    const QByteArray refs = refsReply();

    // The comparison figure: the whole reply is first parsed into a tree, then read into the
    // record. It adds the same counts to the sink as the one-pass reading below, so both are timed
    // over the same work apart from the reading itself.
    const double treeMs = benchBestMicroseconds(kRuns, kReplies, [&] {
        const auto box = MailBoxData::fromJson(kvjson::parse(QByteArrayView(inbox)));
        gRoomSink += box ? std::size_t(box->messages.size() + box->profiles.size()) : 0;
    }) / 1000;
    // Reads straight from the bytes with no tree in between. An empty record adds nothing to the
    // sink instead of stopping the run.
    const double inboxMs = benchBestMicroseconds(kRuns, kReplies, [&] {
        const auto box = mail_box_reader::box(QByteArrayView(inbox)).record;
        gRoomSink += box ? std::size_t(box->messages.size() + box->profiles.size()) : 0;
    }) / 1000;
    std::printf("inbox of %d mails (%lld bytes): %7.2f ms read in one pass (%7.2f ms through the reply's tree)\n",
                kMails, qlonglong(inbox.size()), inboxMs, treeMs);

    // Declared outside the timed body so that the last reply's count can be printed.
    qsizetype lines = 0;
    const double refsMs = benchBestMicroseconds(kRuns, kReplies, [&] {
        const auto sends = MailRefSend::listOf(kvjson::parse(QByteArrayView(refs)));
        // A reply that could not be read becomes an empty list, which leaves nothing to load and
        // shows as a low line count in the printed result.
        const QList<RefsLoadOp> ops = mail_refs_346::refsLoadOps(sends.value_or(QList<MailRefSend>{}), {});
        // Reset for each reply; otherwise the printed figure would be the sum over all the
        // repetitions.
        lines = 0;
        for (const RefsLoadOp& op : ops)
            lines += op.lines.size() - 1;  // the caption is no line of the text
        gRoomSink += std::size_t(ops.size());
    }) / 1000;
    std::printf("refs of %d sendings, %lld text lines (%lld bytes), read and loaded: %7.2f ms\n", kSendings,
                qlonglong(lines), qlonglong(refs.size()), refsMs);
    return gRoomSink == 0 ? 1 : 0;
}
