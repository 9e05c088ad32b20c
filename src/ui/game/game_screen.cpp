/*
 * Runs a local practice board: the board view turns mouse and touch events into numbered pointers,
 * and the page turns their positions into board points and passes them to PracticeBoard. That
 * object holds the whole game; after a change _show() copies its state into the labels and chips
 * and asks for a repaint. While a press is live a periodic timer ticks the board, and it stops
 * once the press has ended. From onStart to onClose the page also holds the window's close.
 */
#include "ui/game/game_screen.h"

#include "ui/board/board_painter.h"
#include "ui/frame/kv_app_bar.h"
#include "ui/frame/kv_navigator.h"
#include "util/close/close_guard_346.h"
#include "util/store/env_settings_global.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTouchEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kPracticeBoardMax = 480;
// Milliseconds between two ticks of a live press: 1000 / 16 is about 62 ticks a second.
constexpr qint64 kPracticeFrameMs = 16;
// The mouse is pointer 0 and touch points count from 1, so the board can tell them apart.
constexpr int kPracticeMousePointer = 0;
const QColor kPracticeRed(0xD3, 0x2F, 0x2F);
const QColor kPracticeGrey(0x75, 0x75, 0x75);

QLabel* practiceText(const QString& text, qreal points, bool bold = false, std::optional<QColor> colour = {})
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(points);
    font.setBold(bold);
    label->setFont(font);
    // Never squeezed below its lines: in a low window the board gives way.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A fresh size policy has this flag off, even though word wrap is on. Without it the layout
    // would not ask for the height at the real width, and wrapped lines could be cut.
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    if (colour) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, *colour);
        label->setPalette(palette);
    }
    return label;
}

// A chip: a checkable rounded button.
QPushButton* practiceChip(const QString& text)
{
    auto* chip = new QPushButton(text);
    chip->setCheckable(true);
    // Reachable with the Tab key, but a click does not take the focus.
    chip->setFocusPolicy(Qt::TabFocus);
    chip->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid #9E9E9E; border-radius: 12px; padding: 3px 12px; background: white; }"
        "QPushButton:checked { background: #C5CAE9; border-color: #3F51B5; }"));
    return chip;
}

// The square board: paints the practice board and hands every pointer to the page.
class PracticeBoardView : public QWidget {
public:
    explicit PracticeBoardView(GameScreen* screen) : _screen(screen)
    {
        setObjectName(QStringLiteral("practiceBoard"));
        // Without this attribute Qt delivers no touch events to the widget, and the touch cases of
        // event() would not run.
        setAttribute(Qt::WA_AcceptTouchEvents);
        setMaximumSize(kPracticeBoardMax, kPracticeBoardMax);
        setMinimumSize(120, 120);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QSize sizeHint() const override { return {kPracticeBoardMax, kPracticeBoardMax}; }
    bool hasHeightForWidth() const override { return true; }
    // Square up to the limit: a width of 300 asks for a height of 300, a width of 600 for 480.
    int heightForWidth(int width) const override { return std::min(width, kPracticeBoardMax); }

    // The board's square, centred in the view.
    QRectF square() const
    {
        // The shortest of width, height and limit. A view 480 wide and 300 high gives a side of
        // 300, starting at x = 90 and y = 0.
        const qreal side = std::min<qreal>({qreal(width()), qreal(height()), qreal(kPracticeBoardMax)});
        return QRectF((width() - side) / 2, (height() - side) / 2, side, side);
    }
    // The board point under a position of the view, none off the board.
    std::optional<Pt> pointAt(QPointF position) const
    {
        const QRectF sq = square();
        // The hit test measures from the square's corner, so the margin around the square is taken
        // off first. paintEvent shifts the canvas by the same corner; change both together or
        // stones appear beside the finger.
        return BoardPainter::hitTestPoint(position - sq.topLeft(), sq.size(), PracticeBoard::kSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PracticeBoard& b = _screen->board();
        // The painter is refilled from the board at each paint, so a change of the board needs
        // nothing more than update().
        _painter.board = b.board();
        _painter.size = PracticeBoard::kSize;
        _painter.ghost = b.ghost();
        _painter.ghostColor = b.colourToPlay();
        _painter.ghostOpacity = b.ghostOpacity();
        _painter.lastIndex = b.lastIndex();
        QPainter canvas(this);
        const QRectF sq = square();
        canvas.translate(sq.topLeft());
        _painter.paint(canvas, sq.size());
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            _screen->pointerDown(kPracticeMousePointer, event->position());
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // A move event names no single button, so the held ones are asked: moves without the left
        // button down are ignored.
        if (event->buttons() & Qt::LeftButton)
            _screen->pointerMove(kPracticeMousePointer, event->position());
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            _screen->pointerUp(kPracticeMousePointer);
    }
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel: {
            auto* touch = static_cast<QTouchEvent*>(event);
            // A cancel may name no point: it ends the followed one.
            if (event->type() == QEvent::TouchCancel && touch->points().isEmpty())
                if (const std::optional<int> followed = _screen->board().pointerId())
                    _screen->pointerCancel(*followed);
            // In a cancel each named point is cancelled whatever its own state says; otherwise the
            // state picks down, move or up. Stationary points match no branch and change nothing.
            for (const QEventPoint& point : touch->points()) {
                // Qt may number a touch point 0, which is the mouse here: id 0 becomes pointer 1,
                // id 1 becomes 2.
                const int pointer = point.id() + 1;
                if (event->type() == QEvent::TouchCancel)
                    _screen->pointerCancel(pointer);
                else if (point.state() == QEventPoint::Pressed)
                    _screen->pointerDown(pointer, point.position());
                else if (point.state() == QEventPoint::Updated)
                    _screen->pointerMove(pointer, point.position());
                else if (point.state() == QEventPoint::Released)
                    _screen->pointerUp(pointer);
            }
            // Accepting the begin makes Qt send the rest of the touch here. Left unaccepted, it
            // could come back as mouse events and press again as pointer 0.
            event->accept();
            return true;
        }
        default:
            return QWidget::event(event);
        }
    }

private:
    GameScreen* _screen;
    mutable BoardPainter _painter;
};

}  // namespace

GameScreen::GameScreen(GameMode mode, int, bool kids, QWidget* parent)
    : KvPage(parent), _mode(mode), _board(kids)
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto* bar = new KvAppBar(QStringLiteral("着手練習（練習碁盤）") + QStringLiteral("・") + QString::number(PracticeBoard::kSize)
                                 + QStringLiteral("路"),
                             this);
    _back = KvAppBar::outlinedBackButton(QStringLiteral("戻る"));
    bar->addTrailing(_back);
    connect(_back, &QPushButton::clicked, this, [this] {
        // The navigator is used only while this is the current page; otherwise the click does
        // nothing.
        if (isCurrent())
            navigator()->maybePop();
    });
    page->addWidget(bar);

    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    column->addWidget(practiceText(QStringLiteral("練習碁盤による基本操作の会得"), 13, true));
    column->addWidget(practiceText(QStringLiteral("A. 着手の決定　B. 着手の移動　C. 着手キャンセル"), 12, false, kPracticeGrey));
    _status = practiceText(QString(), 12);
    column->addWidget(_status);

    _view = new PracticeBoardView(this);
    column->addWidget(_view, 0, Qt::AlignHCenter);

    auto* practice = new QHBoxLayout;
    practice->setSpacing(8);
    practice->addWidget(practiceText(QStringLiteral("練習："), 12));
    _freeChip = practiceChip(QStringLiteral("自由配置"));
    practice->addWidget(_freeChip);
    _colourRow = new QWidget(body);
    auto* colours = new QHBoxLayout(_colourRow);
    colours->setContentsMargins(0, 0, 0, 0);
    colours->setSpacing(6);
    colours->addWidget(practiceText(QStringLiteral("置く色："), 12));
    _blackChip = practiceChip(QStringLiteral("黒"));
    _whiteChip = practiceChip(QStringLiteral("白"));
    colours->addWidget(_blackChip);
    colours->addWidget(_whiteChip);
    practice->addWidget(_colourRow);
    practice->addStretch(1);
    column->addLayout(practice);

    _message = practiceText(QString(), 12, true, kPracticeRed);
    column->addWidget(_message);

    auto* buttons = new QHBoxLayout;
    _pass = new QPushButton(QStringLiteral("パス"));
    _clear = new QPushButton(QStringLiteral("盤クリア"));
    buttons->addWidget(_pass, 1);
    buttons->addWidget(_clear, 1);
    column->addLayout(buttons);
    column->addWidget(practiceText(
        QStringLiteral("押し続けると石が現れ、透明度が90%→50%へ。離して着手決定。隣へドラッグで着点移動（誤着防御）。"), 11,
        false, kPracticeGrey));
    // Takes the spare height, so the rows stay together at the top.
    column->addStretch(1);
    page->addWidget(body, 1);

    connect(_pass, &QPushButton::clicked, this, [this] {
        _board.pass();
        _show();
    });
    // Clearing also stops the timer, so no tick follows until a new press starts it. Passing
    // leaves the timer alone.
    connect(_clear, &QPushButton::clicked, this, [this] {
        _board.clear();
        _loop.cancel();
        _show();
    });
    connect(_freeChip, &QPushButton::clicked, this, [this] {
        // Toggled from the board's value, not from the chip's own check, which the click has
        // already flipped. _show() then sets the chip to what the board says.
        _board.setFreePlace(!_board.freePlace());
        _loop.cancel();
        _show();
    });
    // Clicking the colour already chosen unchecks its chip, since the two are not an exclusive
    // group. _show() puts the check back from placeColor().
    connect(_blackChip, &QPushButton::clicked, this, [this] {
        _board.setPlaceColor(1);
        _show();
    });
    connect(_whiteChip, &QPushButton::clicked, this, [this] {
        _board.setPlaceColor(2);
        _show();
    });
    // The status and message were made empty and the colour row visible; this first call brings
    // them in line with the new board.
    _show();
}

GameScreen::~GameScreen()
{
    // onClose() releases too; this covers a page destroyed without it, so no hold stays behind
    // under its address.
    CloseBack348::release(this);
}

void GameScreen::onStart()
{
    // A window close while the board is open closes the board.
    CloseBack348::hold(this, [self = QPointer<GameScreen>(this)] {
        if (!self || !self->isShown())
            return false;
        self->leaveNavigator();
        return true;
    });
}

void GameScreen::onClose()
{
    _loop.cancel();
    CloseBack348::release(this);
}

QRectF GameScreen::boardSquare() const
{
    // The cast holds because the constructor puts nothing but a PracticeBoardView into _view.
    return static_cast<const PracticeBoardView*>(_view)->square();
}

QString GameScreen::statusText() const
{
    return _status->text();
}

QString GameScreen::messageText() const
{
    return _message->text();
}

void GameScreen::pointerDown(int pointer, QPointF position)
{
    const auto* view = static_cast<PracticeBoardView*>(_view);
    // A press beside the board is passed on without a point, and the board decides what it means.
    // The delay setting is read at each press, so a change takes effect from the next one.
    _board.press(pointer, view->pointAt(position), gEnvSettings().moveInvalidSec);
    // A second finger during a live press finds the timer running and does not restart it.
    if (_board.pressLive() && !_loop.isActive())
        _loop = Clock::current().periodic(kPracticeFrameMs, this, [this] { _pressLoop(); });
    _show();
}

void GameScreen::pointerMove(int pointer, QPointF position)
{
    const auto* view = static_cast<PracticeBoardView*>(_view);
    const std::optional<Pt> point = view->pointAt(position);
    // A move off the board is dropped, so the board keeps the last point it was given. pointerUp()
    // carries no position, so lifting the finger outside does not report the outside place.
    if (!point)
        return;
    _board.move(pointer, point);
    _show();
}

void GameScreen::pointerUp(int pointer)
{
    _board.release(pointer);
    // Lifting a pointer other than the followed one may leave the press live; the timer then goes
    // on.
    if (!_board.pressLive())
        _loop.cancel();
    _show();
}

void GameScreen::pointerCancel(int pointer)
{
    // Ends the pointer through cancel() rather than release(), so the board can tell an
    // interrupted touch from a lifted finger.
    _board.cancel(pointer);
    if (!_board.pressLive())
        _loop.cancel();
    _show();
}

void GameScreen::_pressLoop()
{
    // The page may have been hidden since the last tick, so this is tested before the board moves
    // on. The tick can itself end the press, hence the second test after it.
    if (!isShown() || !_board.pressLive()) {
        _loop.cancel();
        return;
    }
    _board.tick();
    if (!_board.pressLive())
        _loop.cancel();
    _show();
}

void GameScreen::_show()
{
    _status->setText(QStringLiteral("手番：") + (_board.turn() == 1 ? QStringLiteral("黒") : QStringLiteral("白"))
                     + QStringLiteral("　アゲハマ 黒:") + QString::number(_board.capturesBlack())
                     + QStringLiteral(" 白:") + QString::number(_board.capturesWhite()));
    _message->setText(_board.message());
    // Hidden while empty, so the line takes no room in the column.
    _message->setVisible(!_board.message().isEmpty());
    // setChecked() does not emit clicked(), so refreshing the chips does not run their handlers
    // again.
    _freeChip->setChecked(_board.freePlace());
    _colourRow->setVisible(_board.freePlace());
    _blackChip->setChecked(_board.placeColor() == 1);
    _whiteChip->setChecked(_board.placeColor() == 2);
    _view->update();
}
