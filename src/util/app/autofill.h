#pragma once

#include <functional>

// The platform's autofill service (a password manager). Login fields carry the hints
// below as their "kvAutofillHint" property and form one group; a successful login
// commits the group, so that a manager may offer to save the pair. The platforms this
// program runs on offer it no such service, so a commit reaches nobody unless one is
// installed.
namespace autofill {

inline constexpr const char* hintProperty = "kvAutofillHint";
inline constexpr const char* hintUsername = "username";
inline constexpr const char* hintPassword = "password";

using Committer = std::function<void()>;

// Installs the platform's commit (an empty one removes it); answers the one it replaces.
Committer setCommitter(Committer committer);

// The login succeeded: the group's values may be saved.
void finishAutofillContext();

}  // namespace autofill
