#pragma once

#include "net/lobby/my_page_ops.h"
#include "ui/settings/my_page_parts.h"
#include "ui/settings/my_page_section.h"


#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// The member page's section "■ 退会のお申し出": the withdrawal's state, the application
// (with the member's password once more, and an optional word of reason) and its
// cancellation while it is pending.
class WithdrawSection : public MyPageSection {
    Q_OBJECT
public:
    static constexpr int reasonLimit = 60;

    // `category`: the member's category, which names the rules of the last note.
    WithdrawSection(const MyPageOps& ops, std::optional<qint64> category, QWidget* parent = nullptr);

    // Reads the state (when the screen starts, after an application or a cancellation).
    void load();
    // "退会のお申し出をする".
    void apply();
    // "お申し出を取り消す".
    void cancelApplication();

private:
    void finish(const my_page_answers::SectionNote& note);
    void redraw() override;

    MyPageOps _ops;
    std::optional<KvWithdraw> _state;
    bool _loaded = false;
    bool _showPassword = false;

    QLabel* _status;
    QWidget* _withdrawn;
    QLabel* _withdrawnOn;
    QWidget* _requested;
    QLabel* _appliedOn;
    QLabel* _plannedOn;
    QPushButton* _cancel;
    QWidget* _open;
    QLabel* _wouldPlan;
    QLineEdit* _reason;
    QLineEdit* _password;
    QPushButton* _reveal;
    QPushButton* _apply;
    QWidget* _openNote;
    QWidget* _sharedNotes;
    QWidget* _rulesNote;
};
