#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

// One rank that the member may declare: the usual rank sent to the server, the label of
// the choice list and the service rank the member will start at.
struct KvRankChoice {
    qint64 normal = 0;
    QString label;
    QString net;

    friend bool operator==(const KvRankChoice&, const KvRankChoice&) = default;
};

namespace declare_rank_323 {

// The choices of a login reply's "declare_rank_choices": items that are objects with a
// numeric "normal" (whole part) and non-empty texts "label" and "net", in order; anything
// else is skipped, and a value that is not a list gives none.
QList<KvRankChoice> kvRankChoicesFrom(const Json& value);

// A declaration is asked for: the login says so and offers at least one choice.
bool kvMustDeclare(bool mustDeclare, const QList<KvRankChoice>& choices);

// The first choice whose `normal` is the value; none for none and for no match.
std::optional<KvRankChoice> kvRankChoiceOf(const QList<KvRankChoice>& choices, std::optional<qint64> value);

// Where the member will start on the service: "コルヴァン段級位は「<net>」から始まります（…）。".
QString kvRankNetNote(const KvRankChoice& choice);

// The lobby's answer to a declaration means done: "ok" true, or an error saying that a
// rank was declared before. False without an answer.
bool kvDeclareRankDone(const std::optional<Json>& answer);

// The note after an answer that is not done: the server's error text, or the no-answer
// text when there is no answer or no text.
QString kvDeclareRankError(const std::optional<Json>& answer);

}  // namespace declare_rank_323
