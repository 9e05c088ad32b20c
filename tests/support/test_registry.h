#pragma once

#include <QObject>

#include <functional>
#include <memory>

// Test classes register themselves under the stem of their file name, so one executable
// per source folder holds many Qt Test classes and CTest can still run each on its own.
namespace kvtest {

using Factory = std::function<std::unique_ptr<QObject>()>;
bool registerTest(const char* file, Factory factory);

}  // namespace kvtest

#define KORVANE_TEST(Class)                                                                        \
    namespace {                                                                                    \
    [[maybe_unused]] const bool kvRegistered##Class =                                              \
        ::kvtest::registerTest(__FILE__, [] { return std::unique_ptr<QObject>(new Class); });      \
    }
