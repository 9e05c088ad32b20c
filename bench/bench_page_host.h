#pragma once

#include "bench_service_thread.h"
#include "bench_wait.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_page.h"
#include "ui/frame/kv_theme.h"

#include <QSize>
#include <QtGlobal>

#include <cstdio>

// What a benchmark of a page sets up around it, as the tests run the program: offscreen
// unless a platform is named, without store, download folder or sound (before the
// application is made); then the theme and the local service on its own thread.
inline void benchOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KORVANE_TEST_RUNNER", "1");
}

// The theme applied and the service listening; false, said on standard error, when it cannot.
inline bool benchServiceUp(BenchServiceThread& service, const char* bench)
{
    kv_theme::apply();
    if (service.listen())
        return true;
    std::fprintf(stderr, "%s: the local service cannot listen\n", bench);
    return false;
}

// The navigator shown at `size` over a page that the measured pages close back to, and
// settled.
inline void benchShowOverBase(KvNavigator& navigator, QSize size)
{
    navigator.resize(size);
    navigator.push(new KvPage);
    navigator.show();
    benchWait([] { return false; }, 200);
}
