/*
 * Draws a card over a barrier and carries the dialog from openOn to closeDialog. openOn finds the
 * navigator, notes the owning page and hands the dialog over; from then on a set `_navigator` is
 * what marks it as open. A typed button stores its value and then closes, while the barrier and
 * Escape go through dismiss, which closes and settles the result as empty. Changes in the size of
 * the window or the content both end in placeCard.
 */
#include "ui/frame/kv_dialog.h"

#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int margin = 24;        // between the card and the window's edge
constexpr int minCardWidth = 320;
constexpr int maxCardWidth = 560;  // unless the content needs more
constexpr int cardRadius = 12;
const QColor barrier(0, 0, 0, 0x66);

}  // namespace

KvDialog::KvDialog(const QString& title, Outside outside) : _outside(outside)
{
    setFocusPolicy(Qt::NoFocus);
    hide();

    _card = new QWidget(this);
    // Layout requests go to the card, not to the dialog, so the dialog has to listen in to follow
    // them.
    _card->installEventFilter(this);
    auto* column = new QVBoxLayout(_card);
    column->setContentsMargins(margin, 20, margin, 16);
    column->setSpacing(12);

    _title = new QLabel(title, _card);
    _title->setTextFormat(Qt::PlainText);
    QFont titleFont = _title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() + 3);
    titleFont.setBold(true);
    _title->setFont(titleFont);
    _title->setWordWrap(true);
    _title->setVisible(!title.isEmpty());
    column->addWidget(_title);

    _text = new QLabel(_card);
    _text->setWordWrap(true);
    _text->setTextFormat(Qt::PlainText);
    _text->hide();
    column->addWidget(_text);

    _body = new QVBoxLayout;
    _body->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_body);

    _buttons = new QHBoxLayout;
    _buttons->setSpacing(8);
    // The stretch comes first and pushes the buttons added later to the right.
    _buttons->addStretch(1);
    column->addSpacing(4);
    column->addLayout(_buttons);
}

KvDialog::~KvDialog()
{
    // Still set only when the dialog is deleted while open; closeDialog clears it, so the
    // navigator is not told twice.
    if (_navigator)
        _navigator->removeDialog(this);
}

void KvDialog::setText(const QString& text)
{
    _text->setText(text);
    _text->setVisible(!text.isEmpty());
}

void KvDialog::setContent(QWidget* content)
{
    content->setParent(_card);
    _body->addWidget(content);
}

bool KvDialog::isOpen() const
{
    return _navigator != nullptr;
}

KvNavigator* KvDialog::navigator() const
{
    return _navigator;
}

KvPage* KvDialog::owner() const
{
    return _owner;
}

bool KvDialog::belongsTo(const KvPage* top) const
{
    // `_owner` turns null when its page is deleted. The separate flag keeps such a dialog from
    // passing for one of the navigator's own, which belongs to every page.
    return !_ofPage || _owner == top;
}

void KvDialog::setInitialFocus(QWidget* widget)
{
    _initialFocus = widget;
}

void KvDialog::dismiss()
{
    // Deletion is only scheduled here, so settle still runs on a living object.
    closeDialog();
    settle();
}

void KvDialog::setTitle(const QString& title)
{
    _title->setText(title);
    _title->setVisible(!title.isEmpty());
}

QPushButton* KvDialog::addActionButton(const QString& text, Button kind, std::function<void()> onClick)
{
    auto* button = new QPushButton(text, _card);
    // Enter presses the button that has the keyboard, as in a system dialog.
    button->setAutoDefault(true);
    if (kind == Button::filled)
        kv_theme::makeFilled(button);
    else
        kv_theme::makeText(button);
    connect(button, &QPushButton::clicked, this, std::move(onClick));
    _buttons->addWidget(button);
    return button;
}

void KvDialog::openOn(QWidget* context)
{
    if (isOpen())
        return;
    KvNavigator* navigator = KvNavigator::of(context);
    if (!navigator) {
        // The typed open takes its pending result before calling openOn, so the caller still
        // receives this empty answer.
        settle();
        deleteLater();
        return;
    }
    KvPage* page = KvPage::of(context);
    // Owner and navigator are set before the handover, so belongsTo and isOpen already answer
    // correctly inside addDialog.
    _owner = page;
    _ofPage = page != nullptr;
    _navigator = navigator;
    navigator->addDialog(this);
}

void KvDialog::closeDialog()
{
    if (!_navigator)
        return;
    KvNavigator* navigator = _navigator;
    // Cleared before anything else happens, so a nested call to closeDialog returns at its first
    // test.
    _navigator = nullptr;
    hide();
    navigator->removeDialog(this);
    // Deferred, because the call often comes from the click of one of the dialog's own buttons.
    deleteLater();
}

void KvDialog::takeFocus()
{
    if (_initialFocus && isAncestorOf(_initialFocus)) {
        _initialFocus->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Without a widget that takes the keyboard, the dialog holds it (for Escape), not the page.
    const QList<QWidget*> chain = focusChain();
    (chain.isEmpty() ? static_cast<QWidget*>(this) : chain.first())->setFocus(Qt::OtherFocusReason);
}

QList<QWidget*> KvDialog::focusChain() const
{
    QList<QWidget*> chain;
    // The focus chain is a ring through the window's widgets, so the walk ends on coming back to
    // the dialog. Visibility is measured relative to the dialog, which lets widgets count even
    // before it is shown.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled())
            chain << w;
    return chain;
}

bool KvDialog::focusNextPrevChild(bool next)
{
    // Tab goes round inside the dialog: the page under the barrier is out of reach.
    const QList<QWidget*> chain = focusChain();
    if (chain.isEmpty())
        return true;
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    const qsizetype n = chain.size();
    // With three widgets, Tab on the last goes to (2 + 1) % 3 = 0 and Backtab on the first to (0 +
    // 2) % 3 = 2. Focus outside the chain gives −1 and starts at the first.
    const qsizetype to = at < 0 ? 0 : (at + (next ? 1 : n - 1)) % n;
    chain.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void KvDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), barrier);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(_card->geometry(), cardRadius, cardRadius);
}

void KvDialog::resizeEvent(QResizeEvent*)
{
    placeCard();
}

bool KvDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The content changed its size: the card follows.
    if (watched == _card && event->type() == QEvent::LayoutRequest)
        placeCard();
    return QWidget::eventFilter(watched, event);
}

void KvDialog::setAlignTop(bool top)
{
    _alignTop = top;
    placeCard();
}

void KvDialog::placeCard()
{
    // A window narrower or lower than the two margins leaves a room of 0, not a negative one.
    const QSize room = (size() - QSize(2 * margin, 2 * margin)).expandedTo(QSize(0, 0));
    const QSize hint = _card->sizeHint();
    const int widest = qMax(maxCardWidth, _card->minimumSizeHint().width());
    // A hint of 200 is raised to 320 and one of 900 held to 560, or to the content's minimum width
    // if that is larger. The window has the last word: at 300 wide, only 300 − 48 = 252 remain.
    const int width = std::min({qMax(hint.width(), minCardWidth), widest, room.width()});
    QLayout* layout = _card->layout();
    // Wrapped texts grow taller as the card gets narrower, so the height can only be asked for
    // once the width is settled.
    const int wanted = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : hint.height();
    const int height = qMin(wanted, room.height());
    const int top = _alignTop ? margin : (this->height() - height) / 2;
    const QRect was = _card->geometry();
    const QRect now((this->width() - width) / 2, top, width, height);
    if (now == was)
        return;
    _card->setGeometry(now);
    // Only the card's old and new places change on the barrier; redrawing the whole window
    // at each change of the content cost a dialog most of its frame.
    update(was.united(now));
}

void KvDialog::mousePressEvent(QMouseEvent* event)
{
    _pressedOutside = !_card->geometry().contains(event->position().toPoint());
    event->accept();
}

void KvDialog::mouseReleaseEvent(QMouseEvent* event)
{
    // Press and release must both lie outside the card, so dragging a text selection out onto the
    // barrier does not close the dialog.
    const bool outside = _pressedOutside && !_card->geometry().contains(event->position().toPoint());
    _pressedOutside = false;
    event->accept();
    if (outside && _outside == Outside::closes)
        dismiss();
}

void KvDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (_outside == Outside::closes)
            dismiss();
        // Accepted even when the dialog stays open, so that Escape does not travel on to the
        // widgets above it.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
