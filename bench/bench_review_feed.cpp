// One room comment on the shown move of a study whose position has a feed of 500 lines
// and whose chat holds 1,000 lines (the 会話 tab shown), the window 760 px wide: from the
// comment event reaching the screen to its frame painted, the feed's new line included
// (bench_frame.h: the layouts, the deletions and the paint that follow in the loop). Each
// comment replaces the feed with its 500 lines and one more, as the room sends it. The feed
// is scrolled into sight in the right-hand column. Milliseconds of the UI thread's
// processor time and of the wall clock over 200 comments after a warm-up.

#include "bench_frame.h"
#include "bench_wait.h"
#include "ui/frame/kv_navigator.h"
#include "ui/study/kt_line_list.h"
#include "ui/study/review_screen.h"
#include "ui/study/review_screen_state.h"
#include "ui/study/review_text_box.h"

#include <QApplication>
#include <QScrollArea>

#include <cstdio>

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
    const auto comment = [&](int t) {
        const QString text = (feed + QStringList{benchLine(kFeedLines + t)}).join(u'\n');
        state._onEvent(Json{{"type", "comment_set"}, {"move_no", state._cursor}, {"text", kvjson::fromQString(text)}});
    };
    comment(0);
    benchSettleFrame();
    KtLineList* feedList = screen->texts()->feed();
    // The right-hand column scrolls: its nearest scroll view above the text box.
    for (QWidget* up = screen->texts()->parentWidget(); up; up = up->parentWidget())
        if (auto* column = qobject_cast<QScrollArea*>(up)) {
            column->ensureWidgetVisible(feedList->view(), 0, 0);
            break;
        }
    benchSettleFrame();

    std::printf("bench_review_feed: a room comment to its frame painted, feed %d lines, chat %d lines,"
                " window %d px wide\n",
                kFeedLines, kChatLines, navigator.width());
    BenchFrames::time(kComments, comment, feedList).print("comment to painted feed:", 16);
    std::printf("  (the feed shows %d lines, %d px high; the chat %d lines)\n", int(feedList->lines().size()),
                feedList->height(), int(state._kaiwaLines.size()));
    return 0;
}
