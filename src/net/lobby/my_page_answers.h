#pragma once

#include "net/lobby/kv_member_info.h"
#include "util/json/json_fwd.h"

#include <QString>

#include <optional>

// How the member page reads the answers of its operations: the message each section
// shows and what changes with it. An answer of nothing means the line gave no answer.
namespace my_page_answers {

// A section's message line: empty text shows nothing; green on success, else dark red.
struct SectionNote {
    QString text;
    bool success = false;

    friend bool operator==(const SectionNote&, const SectionNote&) = default;
};

// "ok" is the JSON true.
bool answerOk(const std::optional<Json>& answer);
// "回線の不通状態" without an answer; else the answer's "error" as text, or `fallback`
// when it has none.
QString failureText(const std::optional<Json>& answer, const QString& fallback);

// A name slot after a change of slot `slot`: the names the service took, and the message.
struct NamesOutcome {
    SectionNote note;
    std::optional<KvNameSlot> slot;  // only on success
};
NamesOutcome namesAnswer(qint64 slot, const std::optional<Json>& answer);

// What keeps a password change from being sent: the first field left empty, or two new
// passwords that differ; nothing when it may go. The texts are taken as typed.
std::optional<QString> passwordProblem(const QString& current, const QString& next, const QString& again);
SectionNote passwordAnswer(const std::optional<Json>& answer);

// The card-registration page's address when the answer gives one to open.
std::optional<QString> cardPageAddress(const std::optional<Json>& answer);
// The message when there is no address to open.
SectionNote cardPageRefusal(const std::optional<Json>& answer);
// The message after the opening was tried.
SectionNote cardPageOpened(bool opened);
SectionNote cardRemoveAnswer(const std::optional<Json>& answer);

// The day a withdrawal takes effect: an integer, or a text of decimal digits.
std::optional<qint64> plannedOf(const Json& answer);
SectionNote withdrawApplyAnswer(const std::optional<Json>& answer);
SectionNote withdrawCancelAnswer(const std::optional<Json>& answer);

}  // namespace my_page_answers
