#pragma once

#include "util/async/failure.h"
#include "util/json/json_fwd.h"

#include <QString>

#include <optional>

// The one place where network failures and server texts become what the member reads.
// A server text is shown only when it holds Japanese (the servers write their user
// messages in Japanese; anything else is technical); everything else becomes one of a
// few fixed sentences, so the member sees the same wording on every screen.
namespace net_error_text_322 {

// "Could not reach the server": empty and technical texts, and every failure that is
// not a server's refusal.
QString kvUnreachableText();
// "Update the app": the server does not know the operation.
QString kvUpdateAppText();
// "Entry expired": the login ran out and could not be renewed; never prefixed.
QString kvEntryExpiredText();

bool kvHasJapanese(const QString& text);
// "unknown type", "unknown_op" or the update-the-app text, compared after trimming.
bool kvIsUnknownOp(const QString& text);

// The user text of a text that a server sent; none counts as empty.
QString kvServerText(const QString& text);
QString kvServerText(const std::optional<QString>& text);
// Any JSON value through its text form; null, a list or a map counts as empty.
QString kvServerText(const Json& value);

// The user text of any failure: the API kinds show their text (worded again, which
// keeps a worded text as it is); every other failure, and none, reads as unreachable.
QString netErrorText(const Failure& error);
QString netErrorText(const std::optional<Failure>& error);
QString netErrorText(const QString& text);
QString netErrorText(const std::optional<QString>& text);
QString netErrorText(std::nullopt_t);

// The prefix (ending in a full-width colon) and the failure's text; the entry-expired
// text stands alone.
QString kvPrefixed(const QString& prefix, const Failure& error);
QString kvPrefixed(const QString& prefix, const QString& text);

// Begins with "認証が必要です" or is the entry-expired text; not trimmed, false for none.
bool kvIsNeedLoginText(const std::optional<QString>& text);

// The "error" of a lobby-link error message: a need-login text becomes the
// entry-expired text, anything else goes through kvServerText.
QString kvLobbyErrorText(const Json& value);

}  // namespace net_error_text_322
