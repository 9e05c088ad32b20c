// The read-only correspondence viewer and the auto-save of a finished game, in
// milliseconds (the best of seven runs): a 300-move 19 × 19 snapshot from its reply text to
// the viewer's first paint (a fresh viewer each run, offscreen at 760 × 620), and the
// three SGF files (record and both end figures) of a finished 300-move game built.

#include "bench_best.h"
#include "bench_mail_reply.h"
#include "net/mail/mail_kifu_save.h"
#include "net/mail/mail_snapshot.h"
#include "ui/mail/mail_anticipation_screen.h"
#include "util/json/json.h"

#include <QApplication>
#include <QDateTime>
#include <QPixmap>

#include <cstdio>

namespace {

constexpr int kRuns = 7;
constexpr int kSize = 19;
constexpr int kMoves = 300;

std::size_t gViewerSink = 0;

QByteArray replyText()
{
    const Json board = benchMailBoard(kSize, 2 * kMoves);
    Json figure{{"board", board}, {"dead", Json::array({3, 40, 77})}, {"inserted", Json::array({5})},
                {"score", Json{{"winner", "white"}, {"margin", 6.5}}}};
    return benchMailReply(
        kSize, kMoves, board, "finished",
        Json{{"result", Json{{"reason", "score"}, {"winner", "white"}, {"margin", 6.5}}},
             {"endgame", Json{{"eg_state", "finished"}, {"three_set_figs", Json{{"white", figure}, {"black", figure}}}}}});
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray reply = replyText();

    const double paintUs = benchBestMicroseconds(kRuns, 1, [&] {
        MailAnticipationArgs args;
        args.ownName = QStringLiteral("太郎");
        args.opponentName = QStringLiteral("次郎");
        MailAnticipationScreen viewer(args);
        viewer.resize(760, 620);
        const Json parsed = kvjson::parse(QByteArrayView(reply));
        const std::optional<MailSnapshot> snapshot = MailSnapshot::fromJson(parsed["snapshot"]);
        if (!snapshot || !viewer._applySnapshot(*snapshot))
            std::abort();
        gViewerSink += std::size_t(viewer.grab().width());
    });

    const MailSnapshot finished = *MailSnapshot::fromJson(kvjson::parse(QByteArrayView(reply))["snapshot"]);
    const QDateTime at = QDateTime::currentDateTime();
    const double saveUs = benchBestMicroseconds(kRuns, 10, [&] {
        const auto files = mail_game_core::buildMailKifuFiles(finished, at, 1, QStringLiteral("太郎"),
                                                              QStringLiteral("次郎"), QStringLiteral("交遊メール対局"));
        gViewerSink += std::size_t(files.size() == 3 ? files.at(0).second.size() : 0);
    });

    std::printf("viewer, 300-move 19x19 snapshot to first paint: %.2f ms\n", paintUs / 1000);
    std::printf("auto-save, three SGF files of a 300-move game built: %.3f ms\n", saveUs / 1000);
    return gViewerSink == 0 ? 1 : 0;
}
