/*
 * Builds the study page's widgets once and then redraws them from the shared state. The board area
 * and a scrolling column sit in one box layout, which runs sideways on a wide page and downwards
 * on a narrow one. The boxes in the column get the state by reference, and callbacks from them
 * lead back to a render of the page. _buildFrame has to run before a resize or a render, because
 * those use its layout and labels without a null check.
 */
#include "ui/study/review_screen.h"

#include "messages/kt_msg.h"
#include "ui/study/kt_ref_list.h"
#include "ui/study/review_board_area.h"
#include "ui/study/review_del_restore_box.h"
#include "ui/study/review_ops_box.h"
#include "ui/study/review_screen_state.h"
#include "ui/study/review_tabs.h"
#include "ui/study/review_text_box.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace {

constexpr QRgb kTitleBar = 0xFF263238;
constexpr QRgb kNoticeBrown = 0xFF6D4C41;

// The font comes in as a copy of the label's own, so its family and other traits stay and only
// size and weight change.
QFont layoutFont(QFont font, int points, bool bold)
{
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

QString layoutColour(QRgb colour)
{
    // name() drops the alpha byte, so 0xFF263238 becomes "#263238", a form style sheets accept.
    return QColor::fromRgba(colour).name();
}

}  // namespace

void ReviewScreen::_buildFrame()
{
    _frame = new QWidget(this);
    auto* column = new QVBoxLayout(_frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _title = new QLabel(windowTitle(), _frame);
    _title->setFont(layoutFont(_title->font(), 13, true));
    _title->setAutoFillBackground(true);
    _title->setStyleSheet(u"background: %1; color: white; padding: 6px 10px;"_s.arg(layoutColour(kTitleBar)));
    column->addWidget(_title);

    _boardArea = new ReviewBoardArea(*_state, _frame);
    _right = new QScrollArea(_frame);
    _right->setWidgetResizable(true);
    _right->setFrameShape(QFrame::NoFrame);
    _right->setWidget(_rightPanel());
    _bodyLayout = new QBoxLayout(QBoxLayout::LeftToRight);
    _bodyLayout->setSpacing(0);
    // The board must stay item 0 and the column item 1, since _placeBody sets their stretch by
    // index.
    _bodyLayout->addWidget(_boardArea, 1);
    _bodyLayout->addWidget(_right);
    column->addLayout(_bodyLayout, 1);
    _frame->hide();
    _placeBody();
}

void ReviewScreen::resizeEvent(QResizeEvent* event)
{
    KvPage::resizeEvent(event);
    _placeBody();
}

void ReviewScreen::_placeBody()
{
    // A width of exactly kWideFrom already counts as wide.
    _wide = width() >= kWideFrom;
    if (_wide) {
        _bodyLayout->setDirection(QBoxLayout::LeftToRight);
        _bodyLayout->setContentsMargins(6, 6, 0, 0);
        _bodyLayout->setStretch(0, 1);
        _bodyLayout->setStretch(1, 0);
        _right->setFixedWidth(kColumnWidth);
        _right->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        // Board and column take half of the height each.
        _bodyLayout->setDirection(QBoxLayout::TopToBottom);
        _bodyLayout->setContentsMargins(4, 4, 4, 0);
        _bodyLayout->setStretch(0, 1);
        _bodyLayout->setStretch(1, 1);
        // setFixedWidth in the wide layout set both the minimum and the maximum, so both are
        // lifted here; otherwise the column would keep kColumnWidth under the board.
        _right->setMinimumWidth(0);
        _right->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

QWidget* ReviewScreen::_rightPanel()
{
    // Made without a parent because QScrollArea::setWidget takes ownership of it in _buildFrame.
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(6);

    // The panel of the selected tab with the tab bar under it; 系図 is the reference list.
    _refList = new KtRefList([this](const QString& id) {
        // Open to every member; only a holder's view goes to the room.
        _state->_theme = id;
        // An active trial wins over the theme in _seq, so the picked line would stay hidden if the
        // trial were left on.
        _state->_trialActive = false;
        _state->_sel.clear();
        _render();
        _state->_broadcastView();
    });
    _tabs = new ReviewTabs(*_state, _refList->view(), [this] { _render(); }, panel);
    column->addWidget(_tabs);
    column->addSpacing(4);

    _ops = new ReviewOpsBox(*_state, [this] { _closeSelf(); }, panel);
    column->addWidget(_ops);
    // Built for the diagram page alone, which is why _renderRight tests the pointer before using
    // it.
    if (_state->args().diagramPage) {
        _delRestore = new ReviewDelRestoreBox(*_state, panel);
        column->addWidget(_delRestore);
    }
    _texts = new ReviewTextBox(*_state, [this] { _render(); }, panel);
    column->addWidget(_texts);

    _notice = new QLabel(panel);
    _notice->setWordWrap(true);
    _notice->setFont(layoutFont(_notice->font(), 13, false));
    _notice->setStyleSheet(u"color: %1;"_s.arg(layoutColour(kNoticeBrown)));
    column->addWidget(_notice);
    // Takes up the spare height, so the boxes stay together at the top.
    column->addStretch();
    return panel;
}

void ReviewScreen::_refTreePanel()
{
    _refList->sync(_state->_sess.tree, _state->_theme);
}

void ReviewScreen::_renderRight()
{
    _title->setText(windowTitle());
    _refTreePanel();
    ReviewScreenState& s = *_state;
    _tabs->render();
    _ops->render();
    _texts->render();
    if (_delRestore)
        _delRestore->render();
    _notice->setText(s._notice);
    // A hidden label takes no room in the layout, so an empty notice leaves no gap.
    _notice->setVisible(!s._notice.isEmpty());
    _boardArea->refresh();
}

// Redraws the operations box alone, so a tick of the countdown does not refresh the board and the
// texts as well.
void ReviewScreen::_renderCountdown()
{
    _ops->renderCountdown();
}
