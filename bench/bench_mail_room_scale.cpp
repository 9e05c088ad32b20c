// The mail room against boxes of growing size, the local service on a thread of its own so
// that the figures are the program's thread alone: N mails in the inbox and N in the sent
// box (naming 200 members), N / 10 in the trash and N / 10 finished games, for N = 1,000,
// 3,000 and 10,000, the room 1280 × 800. Per size it prints, as medians of the thread's
// processor time with the quartiles around them:
//   first open: from the push of the room to its list painted with the inbox's rows;
//   refresh:    one whole refresh (the seven requests, the answers read and applied, the
//               list repainted), with nothing changed on the server and with one mail of
//               each box changed;
// then the order of growth of the refresh, the resident memory of the program before the
// room of 10,000 mails opens, at its peak and after it has closed; and the reading of an
// inbox reply of 8 MB of empty mails, as a hostile server may send.
// Then the room opened at its bounds, each case in a process of its own (the room's first
// open in it, as the member meets it): against a service of a few mails; with the inbox
// answered with 10,000 mails, and with the same after a UTF-8 byte-order mark; with the
// send queue answered with 1,002 rows; with the inbox answered with 8 MB of mails. Per
// case the longest turn of the program's loop (its thread's processor time between 5 ms
// heartbeats) from the push of the room until the boxes are shown, and the growth of the
// resident memory at its peak, as medians of five processes with the lowest and highest.
// Last the send run of a full queue, in processes of their own: the room entered with the
// server's queue at its bound (1,000 mails of 7,000 characters, about 7 MB), the sent box
// shown, and 送信 pressed; the longest turn from the press until the run, its save and its
// refresh have ended, and the run's whole time on the wall clock and on the thread's
// processor, as the median of five processes with the lowest and highest. Once with every
// mail taken; once with every mail refused for the moment (429) and kept, a title typed
// just before the press, so that the run's save writes the whole queue back. The program's
// store is on, in a folder of the process's own on the machine's disk, as the member's is:
// each request is remembered there before it goes.

#include "bench_rss.h"
#include "bench_page_host.h"
#include "bench_turns.h"
#include "bench_service_thread.h"
#include "bench_time.h"
#include "bench_wait.h"
#include "localservice/mail_inbox.h"
#include "support/busy_answers.h"
#include "support/store_sandbox.h"
#include "net/api/http_call.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_room_state.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_theme.h"
#include "ui/mail/mail_list_view.h"
#include "ui/mail/mail_room_panels.h"
#include "ui/mail/mail_room_screen.h"
#include "util/json/json.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kScaleMembers = 200;
constexpr int kScaleOpens = 5;
constexpr int kScaleRefreshes = 9;
const QString kScaleMe = QStringLiteral("太郎");

std::string scaleName(int i)
{
    return "会員" + std::to_string(i % kScaleMembers);
}

Json scaleProfiles()
{
    Json profiles = Json::object();
    for (int i = 0; i < kScaleMembers; ++i)
        profiles[scaleName(i)] = Json{{"rank_label", "三段"}, {"member", "正会員"}, {"region", "東京都"},
                                      {"klass", i % 30}, {"kaikyu_p", i % 50 == 0}};
    return profiles;
}

// A box of `count` mails; `edition` changes the title of its first mail.
QByteArray scaleBox(const char* box, int count, int edition)
{
    const bool sent = std::string(box) == "sent";
    const int base = sent ? 5'000'000 : std::string(box) == "trash" ? 9'000'000 : 1'000'000;
    Json messages = Json::array();
    for (int i = 0; i < count; ++i) {
        Json m{{"id", base + i},
               {"game_id", i % 3 ? 500 + i / 3 : 0},
               {"from", sent ? "太郎" : scaleName(i)},
               {"to", sent ? scaleName(i) : "太郎"},
               {"title", i == 0 ? "お知らせ" + std::to_string(edition) : "対局#" + std::to_string(500 + i / 3) + " 黒番"},
               {"body", "よろしくお願いいたします。次の手を打ちました。\nご検討ください。"},
               {"created_at", "2026-12-14 21:0" + std::to_string(i % 10) + ":00"},
               {"kind", i % 2 ? "friendly" : "ranking"},
               {"has_kifu", i % 3 != 0},
               {"unread", !sent && i % 4 == 0},
               {"personal", i % 3 == 0}};
        if (std::string(box) == "trash")
            m["trash_from"] = i % 2 ? "inbox" : "sent";
        messages.push_back(std::move(m));
    }
    return kvjson::dumpBytes(Json{{"ok", true}, {"messages", messages}, {"unread", count / 4}, {"profiles", scaleProfiles()}});
}

QByteArray scaleFinished(int count)
{
    Json games = Json::array();
    for (int i = 0; i < count; ++i)
        games.push_back(Json{{"game_id", 90'000 + i},
                             {"size", 19},
                             {"my_color", 1 + i % 2},
                             {"moves", 200},
                             {"kind", "friendly"},
                             {"black", i % 2 ? scaleName(i) : "太郎"},
                             {"white", i % 2 ? "太郎" : scaleName(i)},
                             {"opponent", scaleName(i)},
                             {"result_label", "黒中押し勝ち"},
                             {"result", Json{{"reason", "resign"}, {"winner", i % 3 ? "black" : "white"}}},
                             {"s_time", "2026-11-01 10:00:00"},
                             {"e_time", "2026-12-01 10:00:00"},
                             {"time_label", "持ち時間 3日"}});
    return kvjson::dumpBytes(Json{{"ok", true}, {"games", games}, {"profiles", scaleProfiles()}});
}

// The boxes of `mails` mails answered from now on, made on the service's thread, which
// the figures leave out.
void scaleServe(BenchServiceThread& service, int mails, int edition)
{
    service.run([&] {
        const QByteArray inbox = scaleBox("inbox", mails, edition);
        const QByteArray sent = scaleBox("sent", mails, edition);
        const QByteArray trash = scaleBox("trash", mails / 10, edition);
        const QByteArray finished = scaleFinished(mails / 10);
        FaultScript& faults = service.service().faults();
        faults.clear();
        faults.script(QStringLiteral("/api/mail/inbox"), Fault::answerWith(200, inbox), -1);
        faults.script(QStringLiteral("/api/mail/sent"), Fault::answerWith(200, sent), -1);
        faults.script(QStringLiteral("/api/mail/trash"), Fault::answerWith(200, trash), -1);
        faults.script(QStringLiteral("/api/mail/finished"), Fault::answerWith(200, finished), -1);
    });
}

MailRoomScreen* scaleRoom(BenchServiceThread& service)
{
    auto* client = new MailAnticipationClient(service.mailBase);
    bool loggedIn = false;
    client->login(kScaleMe, QStringLiteral("pw")).then(client, [&](const MailMember&) { loggedIn = true; });
    if (!benchWait([&] { return loggedIn; }, 10'000))
        return nullptr;
    MailRoomArgs args;
    args.client = client;
    args.displayName = kScaleMe;
    args.room = QStringLiteral("交遊メール対局");
    args.kinds = {QStringLiteral("ranking"), QStringLiteral("friendly"), QStringLiteral("free")};
    return new MailRoomScreen(std::move(args));
}

struct ScaleFigures {
    std::vector<double> cpu;
    std::vector<double> wall;

    void add(qint64 cpuStart, const QElapsedTimer& wallTimer)
    {
        cpu.push_back(double(benchThreadNs() - cpuStart) / 1e6);
        wall.push_back(double(wallTimer.nsecsElapsed()) / 1e6);
    }
    double median() const { return benchMedian(cpu); }
    void print(const char* what, int mails) const
    {
        std::printf("  %-34s %6d mails: processor median %8.2f ms (quartiles %8.2f … %8.2f); wall median %8.2f ms\n",
                    what, mails, benchMedian(cpu), benchQuantile(cpu, 0.25), benchQuantile(cpu, 0.75),
                    benchMedian(wall));
    }
};

// The cases of the room at its bounds.
struct BoundsCase {
    const char* name;
    const char* what;
};
constexpr BoundsCase kBoundsCases[] = {
    {"ordinary", "the room opened against a service of a few mails"},
    {"inbox", "the inbox answered with 10,000 mails"},
    {"bom", "an inbox of 10,000 mails after a UTF-8 byte-order mark"},
    {"queue", "the send queue answered with 1,002 rows"},
    {"dense", "the inbox answered with 8 MB of mails"},
};
constexpr int kBoundsRuns = 5;

// A queue of `rows` mail rows, as long as the largest reply taken allows.
QByteArray boundsQueue(int rows)
{
    const std::string body(std::size_t(http_call::kMaxReplyBytes / rows / 3 - 100), 'a');
    std::string bodyJa;
    for (std::size_t i = 0; i < body.size(); ++i)
        bodyJa += "あ";
    Json items = Json::array();
    for (int i = 0; i < rows; ++i)
        items.push_back(Json{{"kind", "mail"}, {"to", scaleName(i)}, {"title", "ご挨拶 " + std::to_string(i)},
                             {"body", bodyJa}, {"game_id", 0}});
    return kvjson::dumpBytes(Json{{"ok", true}, {"items", items}, {"compose", Json::object()}, {"rev", 3}});
}

// One case in this process: the longest turn and the growth, printed on one line.
int boundsRun(const QString& name)
{
    BenchServiceThread service;
    if (!benchServiceUp(service, "bench_mail_room_scale"))
        return 1;
    KvNavigator navigator;
    benchShowOverBase(navigator, QSize(1280, 800));
    qsizetype inboxRows = 4;
    service.run([&] {
        MailInbox& boxes = service.service().mailInbox();
        for (int i = 0; i < 4; ++i)
            boxes.deliver(kScaleMe, QString::fromStdString(scaleName(i)), QStringLiteral("ご挨拶"), i % 2, true);
        FaultScript& faults = service.service().faults();
        if (name == u"inbox")
            faults.script(QStringLiteral("/api/mail/inbox"), Fault::answerWith(200, busy_answers::boundsInbox(10'000)), -1);
        else if (name == u"bom")
            faults.script(QStringLiteral("/api/mail/inbox"),
                          Fault::answerWith(200, busy_answers::afterByteOrderMark(busy_answers::boundsInbox(10'000))), -1);
        else if (name == u"dense")
            faults.script(QStringLiteral("/api/mail/inbox"), Fault::answerWith(200, busy_answers::denseInbox()), -1);
        else if (name == u"queue")
            faults.script(QStringLiteral("/api/mail/queue"), Fault::answerWith(200, boundsQueue(1'002)), -1);
    });
    if (name == u"inbox" || name == u"bom" || name == u"dense")
        inboxRows = 10'000;
    auto* client = new MailAnticipationClient(service.mailBase);
    bool loggedIn = false;
    client->login(kScaleMe, QStringLiteral("pw")).then(client, [&](const MailMember&) { loggedIn = true; });
    if (!benchWait([&] { return loggedIn; }, 10'000))
        return 1;
    MailRoomArgs args;
    args.client = client;
    args.displayName = kScaleMe;
    args.room = QStringLiteral("交遊メール対局");
    args.kinds = {QStringLiteral("ranking"), QStringLiteral("friendly"), QStringLiteral("free")};
    benchWait([] { return false; }, 200);
    BenchTurns turns;
    auto* room = new MailRoomScreen(std::move(args));
    navigator.push(room);
    const bool shown = benchWait([&] { return room->state()._inbox.size() == inboxRows; }, 60'000);
    benchWait([] { return false; }, 500);
    std::printf("%s %.1f %.1f %lld\n", shown ? "shown" : "unshown", turns.longestMs(), turns.growthMb(),
                qlonglong(room->listPanel()->list()->rowCount()));
    return shown ? 0 : 1;
}

// Every case in processes of their own, with their medians.
void boundsAll(const QString& program)
{
    std::printf("  the room at its bounds (the room's first open in a process; medians of %d):\n", kBoundsRuns);
    for (const BoundsCase& c : kBoundsCases) {
        std::vector<double> turns, growths;
        QString rows;
        for (int run = 0; run < kBoundsRuns; ++run) {
            QProcess p;
            p.start(program, {QStringLiteral("bounds"), QString::fromLatin1(c.name)});
            p.waitForFinished(120'000);
            const QStringList words = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(u' ');
            if (p.exitCode() != 0 || words.size() != 4) {
                std::printf("    %-56s failed\n", c.what);
                break;
            }
            turns.push_back(words.at(1).toDouble());
            growths.push_back(words.at(2).toDouble());
            rows = words.at(3);
        }
        if (turns.empty())
            continue;
        std::printf("    %-56s longest turn %6.1f ms (%.1f … %.1f); %+5.0f MB resident at the peak (%+.0f … %+.0f); "
                    "%s rows listed\n",
                    c.what, benchMedian(turns), *std::min_element(turns.begin(), turns.end()),
                    *std::max_element(turns.begin(), turns.end()), benchMedian(growths),
                    *std::min_element(growths.begin(), growths.end()),
                    *std::max_element(growths.begin(), growths.end()), qPrintable(rows));
    }
}

// The send run of a full queue: 1,000 mails of 7,000 characters each.
constexpr int kSendRows = 1'000;
constexpr int kSendChars = 7'000;
constexpr int kSendRuns = 5;

// One send run in this process, every mail refused with 429 and a title typed when `kept`:
// the longest turn and the rows sent, printed on one line.
int sendRun(bool kept)
{
    BenchServiceThread service;
    if (!benchServiceUp(service, "bench_mail_room_scale"))
        return 1;
    KvNavigator navigator;
    benchShowOverBase(navigator, QSize(1280, 800));
    StoreSandbox store;
    if (!store.isValid())
        return 1;
    auto* client = new MailAnticipationClient(service.mailBase);
    bool loggedIn = false;
    client->login(kScaleMe, QStringLiteral("pw")).then(client, [&](const MailMember&) { loggedIn = true; });
    if (!benchWait([&] { return loggedIn; }, 10'000))
        return 1;
    // The queue stored by an earlier visit, before the room opens.
    QList<Json> items;
    for (int i = 0; i < kSendRows; ++i)
        items.append(Json{{"kind", "mail"}, {"to", scaleName(i)}, {"title", "ご挨拶 " + std::to_string(i)},
                          {"body", std::string(std::size_t(kSendChars), 'a')}, {"game_id", 0}});
    bool stored = false;
    client->queueSave(kScaleMe, items, Json::object()).then(client, [&](const std::optional<qint64>& rev) {
        stored = rev.has_value();
    });
    if (!benchWait([&] { return stored; }, 60'000))
        return 1;
    items.clear();
    if (kept)
        service.run([&] {
            service.service().faults().script(QStringLiteral("/api/mail/messages"),
                                              Fault::answerWith(429, R"({"ok":false,"reason":"ただいま混み合っています"})"),
                                              -1);
        });
    MailRoomArgs args;
    args.client = client;
    args.displayName = kScaleMe;
    args.room = QStringLiteral("交遊メール対局");
    args.kinds = {QStringLiteral("ranking"), QStringLiteral("friendly"), QStringLiteral("free")};
    auto* room = new MailRoomScreen(std::move(args));
    navigator.push(room);
    MailRoomState& st = room->state();
    if (!benchWait([&] { return st._queue.size() == kSendRows; }, 60'000))
        return 1;
    // The first refresh ends, and the member looks at the queue in the sent box.
    benchWait([] { return false; }, 1'000);
    st._switchBox(MailBoxKind::sent);
    benchWait([] { return false; }, 300);
    if (kept)
        st.setComposeTitle(QStringLiteral("ご挨拶"));
    BenchTurns turns;
    QElapsedTimer wall;
    wall.start();
    const qint64 cpuFrom = benchThreadNs();
    // The run ends when the room is no longer sending; the dialogs of what it tells follow.
    (void)room->_sendQueued();
    const bool sent = benchWait([&] { return !st._sending; }, 600'000);
    const double wallS = double(wall.nsecsElapsed()) / 1e9;
    const double cpuS = double(benchThreadNs() - cpuFrom) / 1e9;
    benchWait([] { return false; }, 300);
    const bool whole = st._queue.size() == (kept ? kSendRows : 0);
    std::printf("%s %.1f %lld %.2f %.2f\n", sent && whole ? "sent" : "unsent", turns.longestMs(),
                qlonglong(kSendRows - st._queue.size()), wallS, cpuS);
    return sent && whole ? 0 : 1;
}

// The send run in processes of its own, with their median.
void sendAll(const QString& program, bool kept)
{
    std::vector<double> turns, walls, cpus;
    QString rows;
    for (int run = 0; run < kSendRuns; ++run) {
        QProcess p;
        p.start(program, {QStringLiteral("send"), kept ? QStringLiteral("kept") : QStringLiteral("taken")});
        p.waitForFinished(600'000);
        const QStringList words = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(u' ');
        if (p.exitCode() != 0 || words.size() != 5) {
            std::printf("  the send run of a full queue: failed\n");
            return;
        }
        turns.push_back(words.at(1).toDouble());
        rows = words.at(2);
        walls.push_back(words.at(3).toDouble());
        cpus.push_back(words.at(4).toDouble());
    }
    const auto spread = [](const std::vector<double>& v) {
        return std::make_tuple(benchMedian(v), *std::min_element(v.begin(), v.end()),
                               *std::max_element(v.begin(), v.end()));
    };
    const auto [turn, turnMin, turnMax] = spread(turns);
    const auto [runWall, wallMin, wallMax] = spread(walls);
    const auto [runCpu, cpuMin, cpuMax] = spread(cpus);
    std::printf("  the send run of a queue of %d mails of %d characters, %s (medians of %d): longest turn %6.1f ms "
                "(%.1f … %.1f); the run %.2f s (%.2f … %.2f), its thread %.2f s (%.2f … %.2f); %s rows sent\n",
                kSendRows, kSendChars, kept ? "every mail kept back, a title typed" : "every mail taken", kSendRuns,
                turn, turnMin, turnMax, runWall, wallMin, wallMax, runCpu, cpuMin, cpuMax, qPrintable(rows));
}

}  // namespace

int main(int argc, char** argv)
{
    benchOffscreen();
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "bounds")
        return boundsRun(QString::fromLatin1(argv[2]));
    if (argc == 2 && QByteArray(argv[1]) == "bounds") {
        boundsAll(QCoreApplication::applicationFilePath());
        return 0;
    }
    if (argc == 3 && QByteArray(argv[1]) == "send")
        return sendRun(QByteArray(argv[2]) == "kept");
    if (argc == 2 && QByteArray(argv[1]) == "send") {
        sendAll(QCoreApplication::applicationFilePath(), false);
        sendAll(QCoreApplication::applicationFilePath(), true);
        return 0;
    }
    BenchServiceThread service;
    if (!benchServiceUp(service, "bench_mail_room_scale"))
        return 1;
    KvNavigator navigator;
    benchShowOverBase(navigator, QSize(1280, 800));

    std::printf("bench_mail_room_scale: the mail room, inbox and sent box of N mails each, trash and finished "
                "games of N / 10\n");
    std::vector<double> sizes, refreshes;
    double rssBefore = 0, rssPeak = 0, rssAfter = 0;
    for (const int mails : {1'000, 3'000, 10'000}) {
        scaleServe(service, mails, 0);
        const qsizetype inboxRows = mails;
        if (mails == 10'000) {
            benchWait([] { return false; }, 300);
            rssBefore = benchMegabytes("VmRSS");
        }
        ScaleFigures opens;
        MailRoomScreen* room = nullptr;
        for (int run = 0; run <= (mails == 1'000 ? kScaleOpens : 0); ++run) {
            if (room) {
                navigator.pop();
                benchWait([] { return false; }, 50);
            }
            room = scaleRoom(service);
            if (!room)
                return 1;
            MailListView* list = room->listPanel()->list();
            QElapsedTimer wall;
            wall.start();
            const qint64 cpu = benchThreadNs();
            navigator.push(room);
            bool painted = false;
            const QMetaObject::Connection c = QObject::connect(&room->state(), &MailRoomState::changed, room, [&] {
                if (room->state()._inbox.size() == inboxRows) {
                    list->viewport()->repaint();
                    painted = true;
                }
            });
            const bool opened = benchWait([&] { return painted; }, 60'000);
            QObject::disconnect(c);
            if (!opened) {
                std::fprintf(stderr, "bench_mail_room_scale: the room of %d mails never opened\n", mails);
                return 1;
            }
            if (run > 0 || mails != 1'000)
                opens.add(cpu, wall);
        }
        if (mails == 1'000)
            opens.print("first open", mails);

        MailRoomState& st = room->state();
        MailListView* list = room->listPanel()->list();
        for (const bool changed : {false, true}) {
            ScaleFigures figures;
            for (int run = 0; run <= kScaleRefreshes; ++run) {
                if (changed)
                    scaleServe(service, mails, run + 1);
                bool painted = false;
                const QMetaObject::Connection c = QObject::connect(&st, &MailRoomState::changed, &app, [&] {
                    list->viewport()->repaint();
                    painted = true;
                });
                QElapsedTimer wall;
                wall.start();
                const qint64 cpu = benchThreadNs();
                (void)st._refreshSilent();
                const bool done = benchWait([&] { return painted; }, 60'000);
                if (done && run > 0)
                    figures.add(cpu, wall);
                QObject::disconnect(c);
                if (!done)
                    return 1;
            }
            figures.print(changed ? "refresh, a mail of each box changed" : "refresh, nothing changed", mails);
            if (!changed) {
                sizes.push_back(mails);
                refreshes.push_back(figures.median());
            }
        }
        if (mails == 10'000) {
            rssPeak = benchMegabytes("VmHWM");
            navigator.pop();
            benchWait([] { return false; }, 500);
            rssAfter = benchMegabytes("VmRSS");
        } else {
            navigator.pop();
            benchWait([] { return false; }, 100);
        }
    }
    std::printf("  refresh order of growth: %.2f (1,000 to 3,000), %.2f (3,000 to 10,000)\n",
                benchOrder(refreshes[0], sizes[0], refreshes[1], sizes[1]),
                benchOrder(refreshes[1], sizes[1], refreshes[2], sizes[2]));
    std::printf("  resident memory around the room of 10,000 mails: %.0f MB before, %.0f MB at the peak, %.0f MB "
                "after it closed (%+.0f MB)\n",
                rssBefore, rssPeak, rssAfter, rssAfter - rssBefore);

    // A server that fills the largest reply taken with empty mails.
    service.run([&] {
        QByteArray flood = R"({"messages":[{})";
        while (flood.size() < http_call::kMaxReplyBytes - 1024)
            flood += ",{}";
        service.service().faults().clear();
        service.service().faults().script(QStringLiteral("/api/mail/inbox"), Fault::answerWith(200, flood + "]}"), -1);
    });
    auto* client = new MailAnticipationClient(service.mailBase, &app);
    bool loggedIn = false;
    client->login(kScaleMe, QStringLiteral("pw")).then(client, [&](const MailMember&) { loggedIn = true; });
    if (!benchWait([&] { return loggedIn; }, 10'000))
        return 1;
    ScaleFigures flood;
    double floodPeak = 0;
    QString floodRead;
    for (int run = 0; run <= 5; ++run) {
        benchWait([] { return false; }, 50);
        benchResetPeak();
        const double level = benchMegabytes("VmRSS");
        bool done = false;
        QElapsedTimer wall;
        wall.start();
        const qint64 cpu = benchThreadNs();
        client->inboxData(kScaleMe).onDone(client, [&](const Outcome<MailBoxData>& o) {
            if (!o.ok())
                floodRead = o.failure().text;
            else
                floodRead = QStringLiteral("%1 mails kept, %2 dropped").arg(o.value().messages.size()).arg(o.value().dropped);
            done = true;
        });
        if (!benchWait([&] { return done; }, 60'000))
            return 1;
        if (run > 0) {
            flood.add(cpu, wall);
            floodPeak = std::max(floodPeak, benchMegabytes("VmHWM") - level);
        }
    }
    std::printf("  an inbox of 8 MB of empty mails read: processor median %.2f ms (quartiles %.2f … %.2f); %s; "
                "+%.0f MB resident at the peak\n",
                flood.median(), benchQuantile(flood.cpu, 0.25), benchQuantile(flood.cpu, 0.75), qPrintable(floodRead),
                floodPeak);
    boundsAll(QCoreApplication::applicationFilePath());
    sendAll(QCoreApplication::applicationFilePath(), false);
    sendAll(QCoreApplication::applicationFilePath(), true);
    return 0;
}
