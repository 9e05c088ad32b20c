// Times the program's start: from starting a process to the first paint of the login page
// with its Japanese texts, against a minimal Qt Widgets window that shows the same texts.
// The program has no command line, so this benchmark starts itself as the child that
// builds the application frame ("login") or the minimal window ("minimal"), 10 times
// each, alternating, and prints the median time and the peak resident memory of each.

#include "platform/keychain_vault.h"
#include "ui/frame/korvane_app.h"
#include "ui/frame/kv_navigator.h"
#include "util/close/close_channel_346.h"
#include "util/close/method_channel.h"
#include "util/store/credential_vault.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kRuns = 10;

// Reports once, after the first paint of `watched` has been handled, and ends the process.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* watched) : _watched(watched) { watched->installEventFilter(this); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object == _watched && event->type() == QEvent::Paint && !_seen) {
            _seen = true;
            QTimer::singleShot(0, [] {
                std::printf("painted\n");
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    QWidget* _watched;
    bool _seen = false;
};

int runLoginChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    KeychainVault vault;
    credential_vault::install(&vault);
    MethodChannel closeChannel(close_channel_346::name());
    KorvaneApp frame(closeChannel);
    FirstPaint watch(kvNavigatorKey.navigator()->currentPage());
    frame.show();
    const int code = app.exec();
    credential_vault::install(nullptr);
    return code;
}

int runMinimalChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Noto Sans CJK JP"), font.family()});
    QApplication::setFont(font);
    QWidget window;
    window.setWindowTitle(QStringLiteral("コルヴァン 対局"));
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new QLabel(QStringLiteral("コルヴァン － ログイン")));
    column->addWidget(new QLabel(QStringLiteral("Version:7.10")));
    column->addWidget(new QLabel(QStringLiteral("回線の正常状態")));
    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("入室名")), 0, 0);
    form->addWidget(new QLineEdit, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("パスワード")), 1, 0);
    form->addWidget(new QLineEdit, 1, 1);
    form->addWidget(new QPushButton(QStringLiteral("入室")), 0, 2);
    form->addWidget(new QPushButton(QStringLiteral("終了")), 1, 2);
    column->addLayout(form);
    for (const char* text : {"保存", "会員登録", "パスワードを忘れた方", "案内", "会員規約", "このアプリについて",
                             "スマホ特化対局", "ぽるめ対局", "（一手５秒の直感対局：子供、青少年、入門、初級者に最適）",
                             "ルカノランキング戦", "（１手１分のメール対局公式戦：僅かな時間の本格的な対局）",
                             "プロ対局室", "イベント対局", "タイトル棋戦", "ネット対局", "公式対局室", "交遊対局室",
                             "自由対局室（無料会員）", "指導対局室", "メール対局", "交遊メール対局",
                             "自由メール対局（無料会員）", "使用許諾契約書の同意"})
        column->addWidget(new QLabel(QString::fromUtf8(text)));
    window.resize(1200, 800);
    FirstPaint watch(&window);
    window.show();
    return app.exec();
}

struct Run {
    double ms = 0;
    long peakKb = 0;
};

// Starts this program as a child of `kind` and waits for its first paint and its end.
bool runChild(const char* self, const char* kind, Run& run)
{
    int out[2];
    if (pipe(out) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* args[] = {const_cast<char*>(self), const_cast<char*>(kind), nullptr};
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return false;
    }
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    const auto painted = std::chrono::steady_clock::now();
    close(out[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    run.ms = std::chrono::duration<double, std::milli>(painted - start).count();
    run.peakKb = usage.ru_maxrss;
    return line == "painted";
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "login") == 0)
        return runLoginChild(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "minimal") == 0)
        return runMinimalChild(argc, argv);

    // The children run headless, without a session bus, on a store of their own.
    QTemporaryDir store;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    setenv("LOCALAPPDATA", store.path().toLocal8Bit().constData(), 1);
    unsetenv("KORVANE_TEST_RUNNER");

    std::vector<double> loginMs, minimalMs;
    long loginPeak = 0, minimalPeak = 0;
    // One of each first, unmeasured, so both start from warm file caches.
    Run warm;
    if (!runChild(argv[0], "login", warm) || !runChild(argv[0], "minimal", warm)) {
        std::fprintf(stderr, "bench_login_start: a child did not paint\n");
        return 1;
    }
    for (int i = 0; i < kRuns; ++i) {
        Run login, minimal;
        if (!runChild(argv[0], "login", login) || !runChild(argv[0], "minimal", minimal)) {
            std::fprintf(stderr, "bench_login_start: a child did not paint\n");
            return 1;
        }
        loginMs.push_back(login.ms);
        minimalMs.push_back(minimal.ms);
        loginPeak = std::max(loginPeak, login.peakKb);
        minimalPeak = std::max(minimalPeak, minimal.peakKb);
    }
    const double login = median(loginMs);
    const double minimal = median(minimalMs);
    std::printf("bench_login_start: process start to first paint, median of %d runs (offscreen)\n", kRuns);
    std::printf("  login page:            %7.1f ms, peak resident %6.1f MB\n", login, loginPeak / 1024.0);
    std::printf("  minimal Qt window:     %7.1f ms, peak resident %6.1f MB\n", minimal, minimalPeak / 1024.0);
    std::printf("  ratio login / minimal: %7.2f\n", login / minimal);
    return 0;
}
