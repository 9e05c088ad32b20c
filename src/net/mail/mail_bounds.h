#pragma once

#include <QtGlobal>

// What one reply of the correspondence API may make the client hold, each bound fixed by
// what the value can mean; a list longer than its bound reads as a value of the wrong
// kind (the reply fails to decode where a wrong kind fails it). The reply as a whole is
// read within the bounds of every web API reply (api_bounds).
namespace mail_bounds {

// The mails of one box: years of a busy member's correspondence.
inline constexpr qsizetype kBoxMessages = 10'000;
// The kinds of correspondence room a member may use (three).
inline constexpr qsizetype kRoomKinds = 100;

}  // namespace mail_bounds
