#pragma once

#include "net/api/http_call.h"
#include "util/json/json.h"

#include <QByteArray>

#include <string>

// Answers of a very busy (or hostile) service at the client's bounds, shared by the tests
// that judge the screens at those bounds and the benchmarks that time them.
namespace busy_answers {

// One mail of the friendly kind (the tab the mail room opens on) from a member of its own.
inline Json boundsMail(int i)
{
    return Json{{"id", 1'000'000 + i},
                {"game_id", 500 + i},
                {"from", "会員" + std::to_string(i)},
                {"to", "太郎"},
                {"title", "対局#" + std::to_string(500 + i) + " 黒番 第" + std::to_string(i % 300) + "手"},
                {"body", "よろしくお願いいたします。次の手を打ちました。\nご検討ください。"},
                {"created_at", "2026-12-14 21:0" + std::to_string(i % 10) + ":00"},
                {"kind", "friendly"},
                {"has_kifu", true},
                {"unread", i % 4 == 0},
                {"personal", false}};
}

// An inbox of `count` such mails, each member with its profile.
inline QByteArray boundsInbox(int count)
{
    Json messages = Json::array();
    Json profiles = Json::object();
    for (int i = 0; i < count; ++i) {
        messages.push_back(boundsMail(i));
        profiles["会員" + std::to_string(i)] = Json{
            {"rank_label", "三段"}, {"member", "正会員"}, {"region", "東京都"}, {"klass", i % 30}, {"kaikyu_p", false}};
    }
    return kvjson::dumpBytes(Json{{"ok", true}, {"messages", messages}, {"unread", count / 4}, {"profiles", profiles}});
}

// An inbox of as many such mails as the largest reply taken holds, with no room between.
inline QByteArray denseInbox()
{
    QByteArray text = R"({"ok":true,"unread":3,"messages":[)";
    for (int i = 0;; ++i) {
        const QByteArray mail = kvjson::dumpBytes(boundsMail(i));
        if (text.size() + mail.size() + 8 > http_call::kMaxReplyBytes - 1024)
            break;
        text += (i ? "," : "") + mail;
    }
    return text + "]}";
}

// A text as a peer that writes a UTF-8 byte-order mark before it sends it.
inline QByteArray afterByteOrderMark(const QByteArray& text)
{
    return "\xEF\xBB\xBF" + text;
}

// A lesson month's answer of `count` slot rows with every key a slot row has; with
// `bigInteger`, its last row carries one more member, an integer beyond 64 bits.
inline QByteArray lessonMonth(int count, bool bigInteger = false)
{
    QByteArray rows;
    rows.reserve(count * 330);
    for (int i = 0; i < count; ++i)
        rows += (i ? "," : "") + (R"({"slot_id":)" + QByteArray::number(100000 + i)) + R"(,"date":)"
            + QByteArray::number(20261001 + i % 28) + R"(,"time":"19:30","pro_userid":)" + QByteArray::number(5000 + i % 100)
            + R"(,"pro_name":"指導棋士 山田太郎","status":1,"capacity":4,"used":2,"done":0,)"
              R"("minutes":90,"fee_base":2200,"fee_per_10min":440,"fee_comment":1100,)"
              R"("handi_down_ok":1,"mine":false})";
    if (bigInteger && count > 0)
        rows.insert(rows.size() - 1, R"(,"serial":123456789012345678901234567890)");
    return R"({"ok":true,"slots":[)" + rows
        + R"(],"carry":0,"carry_text":"","title":"2026年10月","prev_ym":202609,"next_ym":202611,"ym":202610})";
}

}  // namespace busy_answers
