#pragma once

#include "engine/board_point.h"
#include "net/mail/mail_lines.h"

#include <QList>
#include <QString>

#include <optional>

// Why the builder refused a line: the sentence the member would read.
struct AntLineRefusal {
    QString text;
};

// Collects the anticipation lines that go out with one move or pass, and refuses a line
// that no such set may hold: an odd line that does not end in a pass, more than 8 points,
// a ninth line, or a second answer to a first prediction already answered.
class AnticipationBuilder {
public:
    // Appends the line (an empty one is ignored); on refusal nothing changes.
    [[nodiscard]] std::optional<AntLineRefusal> addLine(const QList<Pt>& line);
    // Every line in the order added; a copy the builder no longer touches.
    MailLines build() const { return _lines; }
    void clear() { _lines.clear(); }
    bool isEmpty() const { return _lines.isEmpty(); }

private:
    MailLines _lines;
};
