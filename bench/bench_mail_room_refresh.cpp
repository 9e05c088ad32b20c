// Time from the last answer of a mail-room refresh to the painted list: the room is shown
// 1280 × 800 against the local test service, whose boxes hold 300 inbox mails, 300 sent
// mails and 100 finished games. The service holds back the refresh's last answer (the
// pending endgame sends) until the clock is advanced; the time runs from then until the
// list has applied every answer and repainted. Prints the median and the 90th percentile
// of 30 refreshes, in elapsed time and in the processor time of the program's thread.

#include "bench_wait.h"
#include "localservice/local_service.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_room_state.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_theme.h"
#include "ui/mail/mail_list_view.h"
#include "ui/mail/mail_room_panels.h"
#include "ui/mail/mail_room_screen.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kMails = 300;
constexpr int kFinished = 100;
constexpr int kRounds = 30;
// The canned boxes spell this name out as a literal, so a change here must be made in benchBox and
// benchFinished too.
const QString kBenchMe = QStringLiteral("太郎");

// The remainder keeps every name within the 60 that benchProfiles describes, so no row lacks a
// profile: mail 75 is from the same member as mail 15.
std::string benchName(int i)
{
    return "会員" + std::to_string(i % 60);
}

Json benchProfiles()
{
    Json profiles = Json::object();
    for (int i = 0; i < 60; ++i)
        profiles[benchName(i)] = Json{{"rank_label", "三段"}, {"kaikyu", 40 + i}, {"member", "正"}, {"region", "東京"}};
    return profiles;
}

// One builder for both boxes: `sent` swaps sender and receiver, moves the ids from 10,000 to
// 50,000 so that the boxes share none, and leaves no mail unread.
QByteArray benchBox(bool sent)
{
    Json messages = Json::array();
    // Every third mail is a personal greeting without a game or kifu. The others name their game
    // in the title as well: i = 4 gives game 504 and "対局#504 黒番". The minute is a single digit
    // after "21:0", so i % 10 keeps the time well formed.
    for (int i = 0; i < kMails; ++i)
        messages.push_back(Json{{"id", (sent ? 50'000 : 10'000) + i},
                                {"game_id", i % 3 ? 500 + i : 0},
                                {"from", sent ? "太郎" : benchName(i)},
                                {"to", sent ? benchName(i) : "太郎"},
                                {"title", i % 3 ? "対局#" + std::to_string(500 + i) + " 黒番" : "ごあいさつ"},
                                {"body", "よろしくお願いします"},
                                {"created_at", "2026-12-14 21:0" + std::to_string(i % 10) + ":00"},
                                {"kind", i % 2 ? "friendly" : ""},
                                {"has_kifu", i % 3 != 0},
                                {"unread", !sent && i % 4 == 0},
                                {"personal", i % 3 == 0}});
    return kvjson::dumpBytes(Json{{"ok", true}, {"messages", messages}, {"unread", 0}, {"profiles", benchProfiles()}});
}

// The member's side alternates and "my_color" follows it: for even i he is black with 1, for odd i
// white with 2. Game ids run from 900 to 999, clear of the mails' 501 to 799.
QByteArray benchFinished()
{
    Json games = Json::array();
    for (int i = 0; i < kFinished; ++i)
        games.push_back(Json{{"game_id", 900 + i},
                             {"size", 19},
                             {"my_color", 1 + i % 2},
                             {"moves", 200},
                             {"kind", "friendly"},
                             {"black", i % 2 ? benchName(i) : "太郎"},
                             {"white", i % 2 ? "太郎" : benchName(i)},
                             {"opponent", benchName(i)},
                             {"result_label", "黒中押し勝ち"},
                             {"result", Json{{"reason", "resign"}, {"winner", i % 3 ? "black" : "white"}}},
                             {"s_time", "2026-11-01 10:00:00"},
                             {"e_time", "2026-12-01 10:00:00"},
                             {"time_label", "持ち時間 3日"}});
    return kvjson::dumpBytes(Json{{"ok", true}, {"games", games}, {"profiles", benchProfiles()}});
}

// Counts the time the calling thread spent running, not its sleeping or the work of other threads.
// The value means something only as a difference between two calls on the same thread.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

// Takes a copy because it sorts. The list must not be empty; with 30 rounds the median is ms[15],
// the upper of the two middle values, and the 90th percentile ms[27], the 28th smallest.
void printFigures(const char* name, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-40s median %7.2f ms   p90 %7.2f ms\n", name, ms[ms.size() / 2], ms[ms.size() * 9 / 10]);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kv_theme::apply();
    ManualClock clock;
    LocalService service;
    if (!service.listen(QHostAddress::LocalHost, 0, 0))
        return 1;
    // The three boxes are scripted before the login and before the room exists, so its first load
    // gets them too; the wait for 300 inbox mails below depends on that.
    FaultScript& faults = service.faults();
    faults.script(QStringLiteral("/api/mail/inbox"), Fault::answerWith(200, benchBox(false)), -1);
    faults.script(QStringLiteral("/api/mail/sent"), Fault::answerWith(200, benchBox(true)), -1);
    faults.script(QStringLiteral("/api/mail/finished"), Fault::answerWith(200, benchFinished()), -1);

    auto* client = new MailAnticipationClient(service.mailBase());
    bool loggedIn = false;
    client->login(kBenchMe, QStringLiteral("pw")).then(&app, [&](const MailMember&) { loggedIn = true; });
    // A login that fails never sets the flag, so it ends here as a timeout and exit code 1.
    if (!benchWait([&] { return loggedIn; }, 10'000))
        return 1;
    MailRoomArgs args;
    args.client = client;
    args.displayName = kBenchMe;
    args.room = QStringLiteral("交遊メール対局");
    args.kinds = {QStringLiteral("ranking"), QStringLiteral("friendly"), QStringLiteral("free")};
    KvNavigator navigator;
    navigator.resize(1280, 800);
    auto* room = new MailRoomScreen(std::move(args));
    navigator.push(room);
    navigator.show();
    MailRoomState& st = room->state();
    // The first load has to fill the inbox before the rounds begin, or its work would fall into
    // the first measurement.
    if (!benchWait([&] { return st._inbox.size() == kMails; }, 20'000))
        return 1;

    // Painted right after the room has applied the answers (connected after the room).
    bool painted = false;
    // repaint() paints at once, where update() would only queue a paint event; so `painted`
    // becomes true after the drawing is done, and the wait in each round ends on a finished
    // picture.
    QObject::connect(&st, &MailRoomState::changed, &app, [&] {
        room->listPanel()->list()->viewport()->repaint();
        painted = true;
    });
    std::vector<double> elapsed;
    std::vector<double> cpu;
    for (int round = 0; round < kRounds; ++round) {
        // Even rounds show the inbox and odd rounds the sent mails, so the list has other rows to
        // show each time; both boxes hold 300, which keeps the rounds comparable.
        st._box = round % 2 ? MailBoxKind::sent : MailBoxKind::inbox;
        // The count before the refresh, so that the wait below can tell this round's request from
        // those of earlier rounds.
        const int asked = faults.count(QStringLiteral("/api/mail/pending_sends"));
        // Has to be in place before the refresh asks, or the answer would go out without waiting
        // for the clock.
        faults.script(QStringLiteral("/api/mail/pending_sends"), Fault::late(1));
        // Cleared before each refresh; left true from the round before, it would end the wait for
        // the paint at once.
        painted = false;
        (void)st._refreshSilent();
        // Timing starts only after the service has counted the request whose answer it holds, so
        // the sending of that request stays out of the figures.
        if (!benchWait([&] { return faults.count(QStringLiteral("/api/mail/pending_sends")) > asked; }, 20'000))
            return 1;
        QElapsedTimer timer;
        timer.start();
        const double cpu0 = threadCpuMs();
        // Lets the held answer go. Everything from here to the repaint, including the events
        // handled inside benchWait, belongs to the measurement.
        clock.advance(1);
        if (!benchWait([&] { return painted; }, 20'000))
            return 1;
        elapsed.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(threadCpuMs() - cpu0);
    }
    // The row count is the list's as the last round left it: round 29 is odd, so it is that of the
    // sent box.
    std::printf("mail room refresh, %d inbox + %d sent + %d finished rows, %d rows in the list\n", kMails, kMails,
                kFinished, int(room->listPanel()->list()->rowCount()));
    printFigures("last answer to painted list (elapsed)", elapsed);
    printFigures("last answer to painted list (thread CPU)", cpu);
    return 0;
}
