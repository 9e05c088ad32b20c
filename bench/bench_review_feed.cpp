// One room comment on the shown move of a study whose position has a feed of 500 lines
// and whose chat holds 1,000 lines (the 会話 tab shown), the window 760 px wide: from the
// comment event reaching the screen to the feed repainted. Each comment replaces the
// feed with its 500 lines and one more. Prints the median and the 90th percentile.

#include "bench_wait.h"
#include "ui/frame/kv_navigator.h"
#include "ui/study/kt_line_list.h"
#include "ui/study/review_screen.h"
#include "ui/study/review_screen_state.h"
#include "ui/study/review_text_box.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFeedLines = 500;
constexpr int kChatLines = 1000;
constexpr int kComments = 200;

QString benchLine(int i)
{
    return u"会員%1：%2手目は厚く打つべきでした"_s.arg(i % 17).arg(i);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    ReviewScreenArgs args;
    args.size = 19;
    args.board = QList<int>(19 * 19, 0);
    args.uid = u"太郎"_s;
    for (int i = 0; i < 120; ++i)
        args.moves.append(Json{{"color", i % 2 ? "W" : "B"}, {"x", i % 19}, {"y", i / 19}});
    KvNavigator navigator;
    navigator.resize(760, 820);
    navigator.push(new KvPage);
    auto* screen = new ReviewScreen(args);
    navigator.push(screen);
    navigator.show();
    if (!benchWait([&] { return !screen->loading(); }, 5000)) {
        std::fprintf(stderr, "the study did not load\n");
        return 1;
    }
    ReviewScreenState& state = screen->state();
    for (int i = 0; i < kChatLines; ++i) {
        state._kaiwaLines << benchLine(i);
        state._kaiwaPicks << KvReportPick{u"会員"_s, u"x"_s};
    }
    state._tab = 5;
    QStringList feed;
    for (int i = 0; i < kFeedLines; ++i)
        feed << benchLine(i);
    QWidget* feedView = screen->texts()->feed()->view()->viewport();

    std::vector<double> ms;
    for (int t = 0; t < kComments; ++t) {
        const QString text = (feed + QStringList{benchLine(kFeedLines + t)}).join(u'\n');
        const Json event{{"type", "comment_set"}, {"move_no", state._cursor}, {"text", kvjson::fromQString(text)}};
        QElapsedTimer timer;
        timer.start();
        state._onEvent(event);
        feedView->repaint();
        ms.push_back(timer.nsecsElapsed() / 1e6);
        QApplication::processEvents();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("bench_review_feed: room comment to repainted feed, feed %d lines, chat %d lines, window %d px wide: "
                "median %.3f ms, 90th percentile %.3f ms over %d comments (feed shows %d lines)\n",
                kFeedLines, kChatLines, navigator.width(), ms[ms.size() / 2], ms[ms.size() * 9 / 10], kComments,
                int(screen->texts()->feed()->lines().size()));
    return 0;
}
