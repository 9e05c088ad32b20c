#pragma once

#include "util/json/json_bounds.h"

#include <QtGlobal>

// What one reply of the service's web APIs may make the client hold, each bound fixed by
// what the value can mean; a list longer than its bound reads as a value of the wrong
// kind (the reply fails to decode where a wrong kind fails it).
namespace api_bounds {

// Nesting and values of one reply read into a JSON tree: a standings table of as many
// rows as below, five values a row, fits with room to spare. The byte bound of a reply
// is http_call::kMaxReplyBytes.
inline constexpr kvjson::Bounds kReply{64, 150'000};

// Rows of the standings: every member of the service, with room to grow.
inline constexpr qsizetype kStandingRows = 20'000;
// The ranks a member may declare: every kyu and dan rank, twice over.
inline constexpr qsizetype kRankChoices = 200;
// The boards of the community site a record may be posted to: a handful.
inline constexpr qsizetype kCommunityBoards = 100;

}  // namespace api_bounds
