#pragma once

#include "localservice/fault_script.h"
#include "localservice/local_service.h"
#include "net/api/api_client.h"
#include "net/lesson/kv_lesson_client.h"
#include "support/await_outcome.h"
#include "support/dialog_probe.h"
#include "support/settle.h"
#include "ui/frame/kv_navigator.h"
#include "ui/lesson/lesson_kit.h"
#include "ui/lesson/lesson_screen_227.h"
#include "util/json/json.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// The lesson screen of one member against the local service on free ports: the member
// signed in (a teacher or not), the service's records filled by the test, then the page
// pushed on its lesson home with the first reload over. The test owns the ManualClock.
class LessonRig {
public:
    static inline const QString kHomePath = QStringLiteral("/api/lesson/home");
    static inline const QString kSlotsPath = QStringLiteral("/api/lesson/slots");
    static inline const QString kFeesPath = QStringLiteral("/api/lesson/fees");

    std::unique_ptr<LocalService> service;
    std::unique_ptr<KvLessonClient> client;
    std::unique_ptr<KvNavigator> navigator;
    QPointer<LessonScreen227> page;
    QString token;
    qint64 memberId = 0;

    ~LessonRig()
    {
        navigator.reset();
        client.reset();
        service.reset();
    }

    // Signs `name` in; a teacher with `terms` saved as conditions when `saved`.
    bool signIn(const QString& name, bool teacher, bool saved = true,
                LessonBook::Terms terms = LessonBook::Terms{})
    {
        service = std::make_unique<LocalService>();
        if (!service->listen(QHostAddress::LocalHost, 0, 0, 0, 0))
            return false;
        ApiClient api(service->generalBase());
        const auto login = awaitOutcome(api.login(name, QStringLiteral("x")));
        if (!login || !login->ok() || !login->value().wsToken)
            return false;
        token = *login->value().wsToken;
        memberId = service->members().named(name)->id;
        if (teacher) {
            LessonBook& book = service->lessons().book();
            book.makeTeacher(memberId, name, terms);
            book.user(memberId, name).termsSaved = saved;
        }
        client = std::make_unique<KvLessonClient>(service->generalBase(), token);
        return true;
    }

    LessonBook& book() { return service->lessons().book(); }
    FaultScript& faults() { return service->faults(); }

    // Pushes the page on the member's home and waits for its first reload.
    bool open(LessonCardPage cardPage = {})
    {
        const auto home = awaitOutcome(client->home());
        if (!home || !home->ok() || !home->value().ok())
            return false;
        navigator = std::make_unique<KvNavigator>();
        navigator->resize(980, 760);
        navigator->push(new KvPage);
        navigator->show();
        page = new LessonScreen227(client.get(), home->value().body(), std::move(cardPage));
        navigator->push(page);
        return settle();
    }

    // Waits until no request of the page runs and no press's flow is open; false when one
    // still is (a dialog left open, say), so a test cannot pass on the cap.
    bool settle()
    {
        spinEvents();
        const bool idle = waitFor([this] { return !page || (!page->state()._busy && !page->state()._inFlow); });
        spinEvents();
        return idle && page;
    }
    // Waits until `done` holds. The loop sleeps between events (the answers, the queued
    // deliveries), each of which may change it; the cap only ends a broken test.
    static bool waitFor(const std::function<bool()>& done)
    {
        const int capMs = 5000 * kSlowBuildFactor;
        const QDeadlineTimer deadline(capMs);
        QTimer cap;
        cap.start(capMs);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return done();
    }

    LessonScreen227State& st() { return page->state(); }

    // The page's visible button reading `label`, or null.
    QPushButton* button(const QString& label) const
    {
        for (QPushButton* b : page->findChildren<QPushButton*>())
            if (b->text() == label && b->isVisibleTo(page->window()))
                return b;
        return nullptr;
    }
    bool enabled(const QString& label) const
    {
        QPushButton* b = button(label);
        return b && b->isEnabled();
    }
    // Clicks the button twice in a row, as a double click does.
    void doubleClick(QPushButton* b) const
    {
        QTest::mouseClick(b, Qt::LeftButton);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The table the shown tab draws.
    lesson_kit::LessonTable* table() const
    {
        for (lesson_kit::LessonTable* t : page->findChildren<lesson_kit::LessonTable*>())
            if (t->isVisibleTo(page->window()))
                return t;
        return nullptr;
    }
    // Taps line `row` of the shown table.
    void tapRow(int row) const
    {
        lesson_kit::LessonTable* t = table();
        for (int y = 0; t && y < t->height(); ++y)
            if (t->rowAt(y) == row) {
                QTest::mouseClick(t, Qt::LeftButton, {}, QPoint(20, y + 4));
                break;
            }
        spinEvents();
    }
    // The lines of the shown table.
    int rows() const
    {
        lesson_kit::LessonTable* t = table();
        int n = 0;
        for (int y = 0; t && y < t->sizeHint().height(); ++y)
            n = std::max(n, t->rowAt(y) + 1);
        return n;
    }
    // The line of the shown table as texts; none past its last line.
    QStringList cells(int row) const
    {
        QStringList out;
        lesson_kit::LessonTable* t = table();
        for (int c = 0; t && row < rows() && c < 8; ++c)
            out.append(t->cell(row, c));
        return out;
    }
    // Whether a visible label under `root` reads exactly `text`.
    static bool shows(const QWidget* root, const QString& text) { return shownTexts(root).contains(text); }
    // The body of the last request to `path`.
    QByteArray lastBody(const QString& path)
    {
        const std::optional<LocalRequest> r = faults().last(path);
        return r ? r->body : QByteArray();
    }
    KvDialog* dialog() const { return openDialog(navigator.get()); }

    // A slot of the teacher `pro` on `date` at `time`, with the fees given.
    qint64 slot(qint64 pro, qint64 date, const QString& time, qint64 capacity = 2, qint64 used = 0, qint64 minutes = 60,
                qint64 feeBase = 1650, qint64 feePer10 = 330, std::optional<qint64> feeComment = 550)
    {
        LessonBook::Slot s;
        s.pro = pro;
        s.date = date;
        s.time = time;
        s.capacity = capacity;
        s.used = used;
        s.minutes = minutes;
        s.feeBase = feeBase;
        s.feePer10 = feePer10;
        s.feeComment = feeComment;
        return book().addSlot(s);
    }
};
