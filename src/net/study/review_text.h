#pragma once

#include "util/json/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// How the study screen's text composer words its sentences: subjects made from moves,
// marks and letters, their particles and the endings of the member's stance.
namespace review_screen {

// The text with the ending of the stance (0 assertion, 1 opinion, anything else a
// question), polite or plain; a text already ending in a stop or a question or
// exclamation mark, and an empty one, stay as they are.
QString ktApplyEnding(const QString& text, int stance, bool plain);
// The subject of some moves, in full-width digits, and its particle: "punct" lists every
// number, otherwise one number or the first and last joined by "～".
QString ktMoveSubject(const QList<int>& numbers, const QString& particle, const QString& kind);
// ASCII digits as full-width digits.
QString ktZen(const QString& text);
// The particle after moves picked from the board: during a trial it follows the
// phrase's top sign, otherwise "は".
QString ktMovesParticle(const std::optional<QString>& topSign, bool trialActive);
// The particle after inserted moves: "が" without a sign, else the sign's own.
QString ktInsMoveParticle(const std::optional<QString>& topSign);
// The stance the composer starts from: the screen's fixed one, else the setting.
int ktStanceStart(std::optional<int> fixedStance, int setting);
// The sign of a mark kind in a subject ("CR" ○, "SQ" □, …; ○ for an unknown kind).
QString ktMarkSign(const QString& kind);
// Letters in code order: capitals joined by "、", small ones as the first "～" the last.
QString ktFmtLetters(QStringList letters, bool small);
// Every folder of the current path equals the path's folder at the same place.
bool ktPrefixEq(const QStringList& path, const QStringList& current);
// The folder names of a phrase entry; other values are shown as text.
QStringList ktEntryPath(const Json& entry);

// One level of the predicate menu: the sub-folders under the current path (each once,
// in order of first appearance) and the phrases of the entries at exactly that path,
// without those that only refer elsewhere ("参照").
struct KtPredLevel {
    QStringList folders;
    QStringList phrases;
};
KtPredLevel ktPredLevel(const QList<Json>& entries, const QStringList& current);

// The phrase entries the predicate menu offers for a section of the phrase book; the
// moves' section takes its doubts and surprises from their own section.
QList<Json> ktPredEntries(const QString& section);

}  // namespace review_screen
