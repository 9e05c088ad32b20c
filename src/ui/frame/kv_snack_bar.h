#pragma once

#include "util/async/clock.h"

#include <QString>
#include <QWidget>

#include <deque>
#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

// The button of a passing notice: pressing it runs `run` and takes the notice away.
struct KvSnackAction {
    QString text;
    std::function<void()> run;
};

inline constexpr qint64 kvSnackDefaultMs = 4000;

// The passing notices of one navigator: a bar at the bottom of the window, one notice at
// a time, each for its duration, in the order posted.
class KvSnackBar : public QWidget {
    Q_OBJECT
public:
    explicit KvSnackBar(QWidget* parent);

    // Queues a notice; a duration of 0 keeps it until the member closes it or uses its
    // action.
    void enqueue(const QString& text, qint64 durationMs, KvSnackAction action = {});
    // The notice shown now; empty when none is.
    QString currentText() const;
    // Takes the current notice away; the next one follows.
    void dismissCurrent();
    // Places the bar at the bottom of its parent.
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Notice {
        QString text;
        qint64 durationMs;
        KvSnackAction action;
    };
    void showNext();

    std::deque<Notice> _queue;
    bool _showing = false;
    QLabel* _text;
    QPushButton* _action;
    QToolButton* _close;
    std::function<void()> _run;
    Timer _timer;
};

// Shows a passing notice on the navigator of `context`; false, showing nothing, when the
// context's page is no longer shown or there is no navigator.
bool kvShowSnack(QWidget* context, const QString& text, qint64 durationMs = kvSnackDefaultMs,
                 KvSnackAction action = {});
