// The reference diagrams of a finished correspondence game loaded into its study: 50
// sendings of 20 lines each (8 moves, two lines of text and three marks a line) into the
// study of a 300-move 19 × 19 game, offscreen at 960 × 820. Milliseconds from the reply's
// text to the study painted with the lines listed (parsing, the tree, texts and marks, the
// repaint), the best of seven rounds, a fresh study each round.

#include "bench_wait.h"
#include "net/mail/mail_ref_send.h"
#include "ui/frame/kv_navigator.h"
#include "ui/study/review_screen.h"
#include "ui/study/review_screen_state.h"
#include "util/json/json.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRounds = 7;
constexpr int kSize = 19;
constexpr int kMoves = 300;
constexpr int kSendings = 50;
constexpr int kLines = 20;

QByteArray replyText()
{
    Json sends = Json::array();
    for (int s = 1; s <= kSendings; ++s) {
        Json nodes = Json::array();
        for (int l = 1; l <= kLines; ++l) {
            // Every fourth line branches from the game; the others go on from the line before.
            const std::string id = "c2_" + std::to_string(s) + "_v" + std::to_string(l);
            const std::string parent = l % 4 == 1 ? "R" : "c2_" + std::to_string(s) + "_v" + std::to_string(l - 1);
            Json moves = Json::array();
            for (int m = 0; m < 8; ++m)
                moves.push_back(Json::array({m % 2 ? "B" : "W", (s + l + m) % kSize, (s * 3 + m) % kSize}));
            nodes.push_back(Json{{"id", id},
                                 {"parent", parent},
                                 {"from_move", l % 4 == 1 ? Json(100 + s + l) : Json()},
                                 {"moves", moves},
                                 {"text", "ここは厚く打つべきでした\n黒の狙いが残ります"},
                                 {"marks", Json::array({Json::array({10 + l, "CR", ""}), Json::array({40 + s, "TR", ""}),
                                                        Json::array({200, "LB", "A"})})}});
        }
        sends.push_back(Json{{"no", s},
                             {"name", "次郎"},
                             {"date", "2026-12-15 10:00:00"},
                             {"color", 2},
                             {"title", "参考図"},
                             {"body", ""},
                             {"nodes", nodes}});
    }
    return kvjson::dumpBytes(Json{{"ok", true}, {"sends", sends}});
}

ReviewScreenArgs studyArgs()
{
    ReviewScreenArgs args;
    args.size = kSize;
    args.board = QList<int>(kSize * kSize, 0);
    args.uid = u"太郎"_s;
    args.roomLabel = u"交遊メール対局"_s;
    for (int i = 0; i < kMoves; ++i)
        args.moves.append(Json{{"color", i % 2 ? "W" : "B"}, {"x", i % kSize}, {"y", (i / kSize) % kSize}});
    args.showRefsButton = true;
    return args;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray reply = replyText();

    double best = 1e300;
    qsizetype loaded = 0;
    for (int round = 0; round < kRounds; ++round) {
        // The study asks for the sendings after its first frame; the answer waits here.
        Promise<QList<MailRefSend>> answer;
        ReviewScreenArgs args = studyArgs();
        args.mailRefs = MailRefsLink{2, [answer] { return answer.pending(); },
                                     [](const QList<Json>&, const QString&) { return Pending<qint64>::resolved(0); }};
        KvNavigator navigator;
        navigator.resize(960, 820);
        navigator.push(new KvPage);
        auto* screen = new ReviewScreen(std::move(args));
        navigator.push(screen);
        navigator.show();
        ReviewScreenState& state = screen->state();
        if (!benchWait([&] { return !screen->loading() && state._mailRefsAsked; }, 5000)) {
            std::fprintf(stderr, "the study did not load\n");
            return 1;
        }
        navigator.grab();

        QElapsedTimer timer;
        timer.start();
        const std::optional<QList<MailRefSend>> sends = MailRefSend::listOf(kvjson::parse(QByteArrayView(reply)));
        if (!sends)
            return 1;
        answer.resolve(*sends);
        if (!benchWait([&] { return !state._notice.isEmpty(); }, 5000))
            return 1;
        navigator.grab();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
        loaded = state._mailRefIds.size();
    }
    std::printf("bench_mail_refs: %d sendings x %d lines into a %d-move %dx%d study, reply to painted list: %.1f ms"
                " (best of %d; %lld lines loaded)\n",
                kSendings, kLines, kMoves, kSize, kSize, best, kRounds, static_cast<long long>(loaded));
    return loaded == kSendings * kLines ? 0 : 1;
}
