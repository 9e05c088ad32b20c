#pragma once

#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_navigator.h"

#include <functional>

// A dialog of the login page whose buttons run actions of their own (sending, closing)
// rather than closing it with a value.
class LoginActionDialog : public KvDialogOf<bool> {
public:
    using KvDialogOf<bool>::KvDialogOf;

    QPushButton* action(const QString& text, Button kind, std::function<void()> onClick)
    {
        return addActionButton(text, kind, std::move(onClick));
    }
};
