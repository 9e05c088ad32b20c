#pragma once

#include "net/study/review_sakuzu.h"
#include "ui/frame/kv_page.h"
#include "ui/study/review_screen_args.h"

#include <memory>

class KtRefList;
class QBoxLayout;
class QLabel;
class QProgressBar;
class QScrollArea;
class ReviewBoardArea;
class ReviewDelRestoreBox;
class ReviewOpsBox;
class ReviewScreenState;
class ReviewTabs;
class ReviewTextBox;

// The study screen (検討画面; 作図画面 as the diagram page) as a page: it starts its state
// when it enters, shows a progress indicator until the phrase book is read, asks an
// invited member before joining, shows the room's first refusal and closes, and ends the
// state when it leaves. Work that waits for the first frame (the invitation, the loading
// of the running game's moves) runs after the first paint, in that order. As the diagram
// page it answers its drawing when it closes with 投稿, else nothing.
class ReviewScreen : public KvPageOf<review_screen::KtSakuzuResult> {
    Q_OBJECT
public:
    explicit ReviewScreen(ReviewScreenArgs args, QWidget* parent = nullptr);
    ~ReviewScreen() override;

    ReviewScreenState& state() { return *_state; }
    ReviewBoardArea* boardArea() const { return _boardArea; }
    ReviewTabs* tabs() const { return _tabs; }
    ReviewTextBox* texts() const { return _texts; }
    KtRefList* refList() const { return _refList; }
    // The message line at the foot of the column.
    QLabel* notice() const { return _notice; }
    // The progress indicator shows until the phrase book is read.
    bool loading() const;
    // The body is a row of board and column from this width on, else a column.
    static constexpr int kWideFrom = 740;
    static constexpr int kColumnWidth = 340;
    bool wide() const { return _wide; }

protected:
    void onStart() override;
    void onClose() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _render();
    // A change of the state: the screen follows once the events at hand are done, so a
    // burst of them costs one update.
    void _renderSoon();
    // The frame: title bar over the body of board area and right-hand column.
    void _buildFrame();
    void _placeBody();
    QWidget* _rightPanel();
    void _refTreePanel();
    void _renderRight();
    // Only the indicator of the edit right.
    void _renderCountdown();
    void _afterFirstFrame();
    void _askInvite();
    void _showRefusal(const QString& text);
    // Leaves when the page is on top and may go back.
    void _closeSelf();

    std::unique_ptr<ReviewScreenState> _state;
    QProgressBar* _progress;
    QWidget* _frame = nullptr;
    QLabel* _title = nullptr;
    QBoxLayout* _bodyLayout = nullptr;
    ReviewBoardArea* _boardArea = nullptr;
    QScrollArea* _right = nullptr;
    KtRefList* _refList = nullptr;
    ReviewTabs* _tabs = nullptr;
    ReviewOpsBox* _ops = nullptr;
    ReviewTextBox* _texts = nullptr;
    ReviewDelRestoreBox* _delRestore = nullptr;
    QLabel* _notice = nullptr;
    bool _wide = true;
    bool _painted = false;
    Timer _inviteTimer;
    Timer _renderTimer;
};
