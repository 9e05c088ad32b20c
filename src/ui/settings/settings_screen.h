#pragma once

#include "net/lobby/kv_member_info.h"
#include "net/lobby/my_page_ops.h"
#include "ui/frame/kv_page.h"
#include "ui/setup/setup_frame.h"
#include "util/store/game_env_settings.h"

#include <optional>

class MyPageTab;
class QScrollArea;
class QStackedWidget;

// The page "対局環境設定": the member's environment settings on the tabs 検討 (study) and
// 盤石 (board), and the member page マイページ. The tabs edit a working copy of the
// settings; only "設定確認" writes it into the live settings and stores it, and the page
// then answers the copy. "✕" and "設定取消" leave with nothing. The lobby opens it with
// its own line's member operations, other screens through openSettingsWithMyPage.
class SettingsScreen : public KvPageOf<GameEnvSettings> {
    Q_OBJECT
public:
    enum Tab { study = 0, board = 1, myPage = 2 };

    // `envSettings`: the settings to start from (callers pass gEnvSettings()).
    SettingsScreen(const GameEnvSettings& envSettings, const std::optional<KvMemberInfo>& memberRecord,
                   const MyPageOps& ops = {}, QWidget* parent = nullptr);

    const GameEnvSettings& workingCopy() const { return _s; }
    int selectedTab() const { return _tab; }
    void selectTab(int tab);
    // The content of the study or board tab, built anew after every change.
    QWidget* tabContent() const;
    MyPageTab* myPageTab() const { return _myPage; }
    // Whether the items put their labels above their controls.
    bool folded() const { return _folded; }

protected:
    void onStart() override;
    void onClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void change(const std::function<void()>& mutation);
    void rebuild();
    void confirm();
    void resetAll();

    GameEnvSettings _s;
    int _tab = study;
    bool _folded = false;
    SetupFrame _frame;
    QStackedWidget* _body;
    QScrollArea* _settingsScroll;
    QScrollArea* _myPageScroll;
    MyPageTab* _myPage;
};
