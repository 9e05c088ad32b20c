#pragma once

#include "net/lobby/my_page_answers.h"
#include "util/async/pending.h"

#include <QString>

class KvMessageLine;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The pieces the member page's sections are drawn with.
namespace my_page_parts {

// Whether the screen that holds `widget` is still shown; a section's asynchronous work
// asks after every wait and ends without touching the page when it is not.
bool pageShown(const QWidget* widget);

// "■ " and the text, bold.
QLabel* heading(const QString& text);
// The thin grey rule a section begins with.
QWidget* rule();
// A wrapped line of plain text; dim for notes.
QLabel* text(const QString& text);
QLabel* note(const QString& text);
// A field whose text is hidden as it is typed.
QLineEdit* hiddenField(const QString& name);
QLineEdit* plainField(const QString& name);
QPushButton* button(const QString& text);
// Holds a field to `limit` characters: what is typed or pasted beyond goes, and never
// half of a character outside the Basic Multilingual Plane.
void holdToLength(QLineEdit* field, int limit);
// A row of `grid`: the label, "：" and the value in bold (named after the label).
struct ValueRow {
    QLabel* caption;
    QLabel* colon;
    QLabel* value;

    void setVisible(bool visible) const;
};
ValueRow addValueRow(QGridLayout* grid, const QString& label, const QString& value);
// Shows a section's message: green on success, dark red otherwise, nothing when empty.
void show(KvMessageLine* line, const my_page_answers::SectionNote& note);
// A question with the buttons "やめる" (no) and `yes`; a tap outside counts as no. The
// answer is true only for yes.
Pending<bool> ask(QWidget* context, const QString& title, const QString& text, const QString& yes);

}  // namespace my_page_parts
