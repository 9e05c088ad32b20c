#pragma once

#include "ui/frame/kv_page.h"
#include "ui/study/review_screen_args.h"

#include <memory>

class KvMessageLine;
class QProgressBar;
class ReviewScreenState;

// The study screen (検討画面; 作図画面 as the diagram page) as a page: it starts its state
// when it enters, shows a progress indicator until the phrase book is read, asks an
// invited member before joining, shows the room's first refusal and closes, and ends the
// state when it leaves. Work that waits for the first frame (the invitation, the loading
// of the running game's moves) runs after the first paint, in that order.
class ReviewScreen : public KvPage {
    Q_OBJECT
public:
    explicit ReviewScreen(ReviewScreenArgs args, QWidget* parent = nullptr);
    ~ReviewScreen() override;

    ReviewScreenState& state() { return *_state; }
    // The progress indicator shows until the phrase book is read.
    bool loading() const;

protected:
    void onStart() override;
    void onClose() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _render();
    void _afterFirstFrame();
    void _askInvite();
    void _showRefusal(const QString& text);
    // Leaves when the page is on top and may go back.
    void _closeSelf();

    std::unique_ptr<ReviewScreenState> _state;
    QProgressBar* _progress;
    KvMessageLine* _message;
    bool _painted = false;
    Timer _inviteTimer;
};
