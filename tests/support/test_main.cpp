// Entry of every test executable: `exe` runs all classes registered in it, `exe <stem>`
// runs the class of the file tests/<folder>/<stem>.cpp; further arguments go to Qt Test.

#include "support/test_registry.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#if KORVANE_TEST_WIDGETS
#include <QApplication>
using TestApp = QApplication;
#elif KORVANE_TEST_GUI
#include <QGuiApplication>
using TestApp = QGuiApplication;
#else
#include <QCoreApplication>
using TestApp = QCoreApplication;
#endif

namespace {

std::map<std::string, kvtest::Factory>& registry()
{
    static std::map<std::string, kvtest::Factory> tests;
    return tests;
}

}  // namespace

bool kvtest::registerTest(const char* file, Factory factory)
{
    registry()[QFileInfo(QString::fromUtf8(file)).completeBaseName().toStdString()] = std::move(factory);
    return true;
}

int main(int argc, char** argv)
{
    // Headless and bus-free, whoever starts the executable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    // Started by hand rather than by CTest, the program still runs as under the test
    // runner (no store, no downloads unless a test sandboxes them) and finds the golden
    // images.
    qputenv("KORVANE_TEST_RUNNER", "1");
    if (qEnvironmentVariableIsEmpty("KORVANE_SOURCE_DIR"))
        qputenv("KORVANE_SOURCE_DIR", KORVANE_SOURCE_ROOT);
    QTemporaryDir runtimeDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeDir.isValid()) {
        QFile::setPermissions(runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    }

    TestApp app(argc, argv);

    std::vector<std::string> selected;
    std::vector<char*> qtArgs{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-' && selected.empty() && registry().count(argv[i]))
            selected.emplace_back(argv[i]);
        else
            qtArgs.push_back(argv[i]);
    }
    if (selected.empty())
        for (const auto& [name, factory] : registry())
            selected.push_back(name);

    int failures = 0;
    for (const std::string& name : selected) {
        std::unique_ptr<QObject> test = registry()[name]();
        failures += QTest::qExec(test.get(), int(qtArgs.size()), qtArgs.data());
    }
    return failures == 0 ? 0 : 1;
}
