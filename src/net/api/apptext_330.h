#pragma once

#include "util/async/pending.h"
#include "util/json/json_fwd.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// One line of a guide box on the login screen: plain text (never markup), an optional
// link that passed kvLinkOk, and whether it is centred. An empty text is a blank line.
struct KvBoxLine {
    QString text;
    QString url;
    bool center = false;

    friend bool operator==(const KvBoxLine&, const KvBoxLine&) = default;
};

// The two guide boxes of the login screen: `left` under the heading "案内", `right` under
// the about button.
struct KvLoginBoxes {
    QList<KvBoxLine> left;
    QList<KvBoxLine> right;

    // The "login" object of the service's answer, line by line; a side that comes out
    // empty takes its default lines.
    static KvLoginBoxes fromJson(const Json& answer);
    // The built-in lines: how to register and the support mail address on the left, the
    // ranking games' page on the right.
    static KvLoginBoxes defaults();

    friend bool operator==(const KvLoginBoxes&, const KvLoginBoxes&) = default;
};

// The guide boxes that the service sends ("/api/mail/app_texts" of the correspondence
// API), and the checks that keep a box small and its links safe to hand to the browser.
namespace apptext_330 {

inline constexpr int kvBoxMaxLines = 10;  // per box, blank lines included
inline constexpr int kvBoxMaxText = 80;   // characters of text per line
inline constexpr int kvBoxMaxLink = 300;  // characters of a link

// One GET of base + "/api/mail/app_texts", without login: the boxes of an answer {"ok":
// true, "login": {...}}; none for any other status, body or failure. Never fails.
Pending<std::optional<KvLoginBoxes>> kvFetchLoginBoxes(const QString& mailBase);

// The loader the login screen uses, kvFetchLoginBoxes unless replaced.
using BoxesLoader = std::function<Pending<std::optional<KvLoginBoxes>>(const QString& mailBase)>;
BoxesLoader& gFetchLoginBoxes();

// The lines of one side of the answer: at most 10 items that are objects, texts and
// links cleaned and bounded, blank lines at both ends dropped.
QList<KvBoxLine> kvBoxLinesFromJson(const Json& value);

// The lines of the text form: one line per line break, "【中】" in front centres a line,
// "｜" (else "|") parts the label from its link.
QList<KvBoxLine> kvParseBoxLines(const QString& text);

// (label, link) of a text-form line, both trimmed; the link is empty without a parting.
std::pair<QString, QString> kvSplitLine(const QString& line);

// 1 to 300 characters of an https address or a mailto address of the allowed characters.
bool kvLinkOk(const QString& link);

// (bullet, rest) when the text begins with one of "●○◆◇■□・" and the rest, trimmed, is not
// empty; else (empty, the whole text).
std::pair<QString, QString> kvBulletOf(const QString& text);

// The lobby's notice line: the lesson notice while there are lesson notices, else the
// server's text trimmed, else the welcome line.
QString kvTelopText(qint64 lessonNotices, const std::optional<QString>& serverText);

}  // namespace apptext_330
