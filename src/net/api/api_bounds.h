#pragma once

#include "net/api/http_call.h"
#include "util/json/json_bounded.h"

#include <QtGlobal>

// What one reply of the service's web APIs may make the client hold, each bound fixed by
// what the value can mean; a list longer than its bound reads as a value of the wrong
// kind (the reply fails to decode where a wrong kind fails it).
namespace api_bounds {

// Nesting and values of one reply read into a JSON tree: a standings table of as many
// rows as below, five values a row, fits with room to spare. Lists and texts are held to
// their bounds by the records that read them, so the reader itself only keeps each
// within the reply's bytes (http_call::kMaxReplyBytes).
inline constexpr kvjson::JsonLimits kReply{64, 150'000, 150'000, http_call::kMaxReplyBytes};

// Rows of the standings: every member of the service, with room to grow.
inline constexpr qsizetype kStandingRows = 20'000;
// The ranks a member may declare: every kyu and dan rank, twice over.
inline constexpr qsizetype kRankChoices = 200;
// The boards of the community site a record may be posted to: a handful.
inline constexpr qsizetype kCommunityBoards = 100;

}  // namespace api_bounds
