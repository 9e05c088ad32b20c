#pragma once

#include "util/async/clock.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <deque>
#include <functional>

class KvPage;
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
// a time, each for its duration, in the order posted. Every notice passes, so none holds
// back those behind it; one with an action can also be closed. A notice that answers a
// page waits in the queue only while that page is the one shown: when its turn comes on
// another page, it is dropped rather than shown where it answers nothing.
class KvSnackBar : public QWidget {
    Q_OBJECT
public:
    explicit KvSnackBar(QWidget* parent);

    // Queues a notice for `durationMs` (the default duration when not above 0); `page`,
    // when given, is the page it answers.
    void enqueue(const QString& text, qint64 durationMs, KvSnackAction action = {}, KvPage* page = nullptr);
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
        bool forPage = false;
        QPointer<KvPage> page;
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
// context's page is no longer shown or there is no navigator. A notice posted from the page
// on top answers that page: it shows only while that page is on top.
bool kvShowSnack(QWidget* context, const QString& text, qint64 durationMs = kvSnackDefaultMs,
                 KvSnackAction action = {});
