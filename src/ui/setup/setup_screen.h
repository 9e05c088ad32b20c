#pragma once

#include "engine/conds/setup_screen_state.h"
#include "ui/setup/setup_frame.h"
#include "ui/frame/kv_page.h"
#include "util/json/json.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QScrollArea;

// The match-conditions setup page (対局条件設定). It reads the map it is given into its
// state, lets the member change it on four tabs, and pops a new, repaired map when the
// member confirms ("設定確認"); every other way out gives nothing. The lobby opens it
// for a room's conditions, the mail room for one correspondence kind. In view-only mode
// the tabs can be looked at and nothing can be changed or returned.
class SetupScreen : public KvPageOf<Json> {
    Q_OBJECT
public:
    SetupScreen(const Json& initialConds, const QString& roomName, std::optional<int> rankNumber,
                std::optional<QString> mailKind, bool viewOnly, QWidget* parent = nullptr);

    const SetupScreenState& state() const { return _state; }
    bool viewOnly() const { return _viewOnly; }
    // Shows a tab: 0 basic, 1 nineteen lines, 2 thirteen, 3 nine.
    void showTab(int tab);
    // The content of the visible tab, built anew after every change.
    QWidget* tabContent() const;

private:
    void change(const std::function<void()>& mutation);
    void rebuild();
    void confirm();
    void resetCurrentTab();

    SetupScreenState _state;
    const bool _viewOnly;
    QScrollArea* _scroll = nullptr;
    SetupFrame _frame;
};
