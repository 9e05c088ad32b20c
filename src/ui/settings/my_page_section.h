#pragma once

#include "util/async/pending.h"
#include "util/json/json_fwd.h"

#include <QWidget>

#include <functional>
#include <optional>

class KvMessageLine;
class QVBoxLayout;

// A section of the member page that acts on the service: a thin rule and its heading
// "■ …" on top, its own busy flag, which makes it ignore presses while its request runs,
// and its own message line. Answers that come after the screen has closed are dropped.
class MyPageSection : public QWidget {
    Q_OBJECT
public:
    bool busy() const { return _busy; }

protected:
    MyPageSection(const QString& name, const QString& heading, QWidget* parent = nullptr);

    // What the section shows now; called after every change of its state.
    virtual void redraw() = 0;

    // The section's column, under its heading.
    QVBoxLayout* column() const { return _column; }
    KvMessageLine* message() const { return _message; }

    // Asks the member (`yes` or "やめる"; a tap outside is no); on yes, while the screen is
    // shown and nothing runs, marks the section busy, clears its message and sends. `done`
    // gets the answer, none when the line gave none, once the section is idle again.
    void confirmThenSend(const QString& title, const QString& text, const QString& yes,
                         std::function<Pending<std::optional<Json>>()> send,
                         std::function<void(const std::optional<Json>& answer)> done);

    bool _busy = false;

private:
    QVBoxLayout* _column;
    KvMessageLine* _message;
};

// The value of an answer that came, none for a failed one.
template <class T>
std::optional<T> answerOf(const Outcome<std::optional<T>>& outcome)
{
    return outcome.ok() ? outcome.value() : std::nullopt;
}
