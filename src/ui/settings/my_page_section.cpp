/*
 * Puts the rule and heading at the top of a section and runs its confirmed requests from the
 * question to the answer. The message line is created here but not placed; the derived section
 * adds it to its column.
 */
#include "ui/settings/my_page_section.h"

#include "ui/frame/kv_message_line.h"
#include "ui/settings/my_page_parts.h"
#include "util/json/json.h"

#include <QVBoxLayout>

MyPageSection::MyPageSection(const QString& name, const QString& heading, QWidget* parent)
    : QWidget(parent), _column(new QVBoxLayout(this)), _message(new KvMessageLine)
{
    setObjectName(name);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(8);
    _column->addWidget(my_page_parts::rule());
    _column->addWidget(my_page_parts::heading(heading));
}

void MyPageSection::confirmThenSend(const QString& title, const QString& text, const QString& yes,
                                    std::function<Pending<std::optional<Json>>()> send,
                                    std::function<void(const std::optional<Json>& answer)> done)
{
    if (_busy)
        return;
    my_page_parts::ask(this, title, text, yes).then(this, [this, send, done](bool confirmed) {
        // _busy is tested again, since another request may have begun while the question was open.
        if (!confirmed || !my_page_parts::pageShown(this) || _busy)
            return;
        _busy = true;
        _message->clearMessage();
        redraw();
        send().onDone(this, [this, done](const Outcome<std::optional<Json>>& sent) {
            if (!my_page_parts::pageShown(this))
                return;
            // Freed before done(), which may start new work; redraw() follows to show what done()
            // changed.
            _busy = false;
            done(answerOf(sent));
            redraw();
        });
    });
}
