#pragma once

#include "support/signed_in_rig.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_page.h"

#include <memory>

// The signed-in service and a shown navigator with two pages: the dialogs open over the top
// one, and a test can pop that page from under an open dialog and still have a page left.
struct DialogRig : SignedInRig {
    std::unique_ptr<KvNavigator> navigator;

    bool start()
    {
        if (!SignedInRig::start())
            return false;
        navigator = std::make_unique<KvNavigator>();
        navigator->resize(900, 700);
        navigator->push(new KvPage);
        navigator->push(new KvPage);
        navigator->show();
        return true;
    }
    void stop()
    {
        navigator.reset();
        SignedInRig::stop();
    }
};
