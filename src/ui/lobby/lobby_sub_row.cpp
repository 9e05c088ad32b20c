/*
 * Builds the row of small buttons from a view (what to show) and a set of actions (what to do),
 * then a toggle at the right end. A changed view or new actions rebuild the widgets, while a
 * colour change only recolours the existing buttons. A private flow layout wraps the buttons into
 * rows and stretches each row to the full width, and reports the height it needs for a width.
 */
#include "ui/lobby/lobby_sub_row.h"

#include "ui/lobby/lobby_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace {

constexpr quint32 kSubRowOrange = 0xFFEF6C00;
constexpr quint32 kSubRowRed = 0xFFD32F2F;

QLabel* subRowCount(const QString& text, quint32 colour)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, lobby_kit::colour(colour));
    label->setPalette(palette);
    return label;
}

// Buttons in rows from the left, a new row whenever the next would not fit, each row's
// buttons widened alike so that the row fills the width.
class SubRowFillFlow : public QLayout {
public:
    explicit SubRowFillFlow(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    // The layout owns its items and must delete them here, as QLayout does not. The widgets belong
    // to their parent widget.
    ~SubRowFillFlow() override
    {
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem* item) override { _items.append(item); }
    int count() const override { return int(_items.size()); }
    // Gives null outside the list, which Qt relies on to end its walk over the items.
    QLayoutItem* itemAt(int index) const override { return _items.value(index); }
    QLayoutItem* takeAt(int index) override
    {
        return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // The same pass that places the buttons, run without placing, so the reported height always
    // agrees with the result.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override
    {
        // Wide enough for the widest single item, since the flow can put each item in a row of its
        // own.
        QSize size;
        for (const QLayoutItem* item : _items)
            size = size.expandedTo(item->sizeHint());
        return size;
    }
    QSize sizeHint() const override
    {
        // The preferred size is all the items in one row: widths 40 and 50 give 96 with the gap.
        int width = 0;
        int height = 0;
        for (const QLayoutItem* item : _items) {
            width += (width > 0 ? kGap : 0) + item->sizeHint().width();
            height = std::max(height, item->sizeHint().height());
        }
        return {width, height};
    }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    static constexpr int kGap = 6;

    // Fills rows greedily and returns the total height. For widths 50, 60 and 70 in 130 pixels,
    // the first two use 116 and the third would need 192, so it starts a new row. The spare 14
    // widens the first two to 57 and 67, and the third grows to 130.
    int arrange(const QRect& rect, bool place) const
    {
        int y = rect.y();
        qsizetype first = 0;
        while (first < _items.size()) {
            // As many as fit, at least one.
            qsizetype last = first;
            int used = _items.at(first)->sizeHint().width();
            int height = _items.at(first)->sizeHint().height();
            while (last + 1 < _items.size() && used + kGap + _items.at(last + 1)->sizeHint().width() <= rect.width()) {
                ++last;
                used += kGap + _items.at(last)->sizeHint().width();
                height = std::max(height, _items.at(last)->sizeHint().height());
            }
            if (place) {
                const int n = int(last - first + 1);
                // A single item wider than the row would give a negative spare, so it is held at 0
                // and the item keeps its width.
                const int spare = std::max(0, rect.width() - used);
                int x = rect.x();
                for (qsizetype i = first; i <= last; ++i) {
                    // The pixels left by the division go to the first items: a spare of 14 over
                    // three gives 5, 5 and 4.
                    const int extra = spare / n + (int(i - first) < spare % n ? 1 : 0);
                    const int width = _items.at(i)->sizeHint().width() + extra;
                    _items.at(i)->setGeometry(QRect(x, y, width, height));
                    x += width + kGap;
                }
            }
            y += height + kGap;
            first = last + 1;
        }
        // Takes off the gap added after the last row: two rows of 20 give 46.
        return _items.isEmpty() ? 0 : y - kGap - rect.y();
    }

    QList<QLayoutItem*> _items;
};

}  // namespace

LobbySubRow::LobbySubRow(std::function<void()> onToggle, QWidget* parent)
    : QWidget(parent), _onToggle(std::move(onToggle))
{
    auto* row = new QHBoxLayout(this);
    // Two rows of buttons fit the professional rooms' box of 72.
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(6);
    // Built at once, because setColours and button() use the items without a null check.
    rebuild();
}

void LobbySubRow::setView(const LobbySubRowView& view)
{
    // An equal view keeps the present widgets, so repeated updates do not replace a button under
    // the pointer.
    if (view == _view)
        return;
    _view = view;
    rebuild();
}

void LobbySubRow::setActions(LobbySubRowActions actions)
{
    // Functions cannot be compared, so new actions always rebuild the row.
    _actions = std::move(actions);
    rebuild();
}

void LobbySubRow::setColours(quint32 bar, quint32 button)
{
    lobby_kit::fill(this, bar);
    if (button == _button)
        return;
    _button = button;
    // Recoloured in place; the stored colour serves later rebuilds.
    for (QPushButton* b : _items->findChildren<QPushButton*>())
        lobby_kit::recolour(b, button);
    lobby_kit::recolour(_toggle, button);
}

void LobbySubRow::setBoxed(bool boxed)
{
    if (boxed)
        setFixedHeight(72);
    else {
        // setFixedHeight sets both limits, so both must be lifted to let the row follow its
        // contents again.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void LobbySubRow::rebuild()
{
    auto* row = static_cast<QHBoxLayout*>(layout());
    // The old buttons may hold the one being pressed: they go once the press is over.
    if (_items) {
        // Taken out of the layout and hidden at once, so the old widgets use no space beside the
        // new ones while they wait for deletion.
        row->removeWidget(_items);
        _items->hide();
        _items->deleteLater();
        row->removeWidget(_toggle);
        _toggle->hide();
        _toggle->deleteLater();
    }
    _items = new QWidget(this);
    auto* buttons = new SubRowFillFlow(_items);
    const auto add = [&](const QString& label, std::function<void()> action) {
        buttons->addWidget(lobby_kit::btn(label, _button, std::move(action)));
    };
    add(QStringLiteral("案内"), _actions.guide);
    add(_view.away ? QStringLiteral("解除") : QStringLiteral("休憩"), _actions.away);
    if (_view.proRoom) {
        for (const QString& room : {QStringLiteral("イベント対局"), QStringLiteral("タイトル棋戦")}) {
            // Stays empty for the room the member is in or when no action is set, which leaves the
            // button disabled. The action and room name are copied because a later setActions
            // replaces _actions and the loop variable ends.
            std::function<void()> move;
            if (_actions.proRoom && _view.room != room)
                move = [proRoom = _actions.proRoom, room] { proRoom(room); };
            add(room, std::move(move));
        }
    }
    if (_view.officeUnread > 0)
        buttons->addWidget(
            subRowCount(QStringLiteral("お知らせ ") + QString::number(_view.officeUnread), kSubRowOrange));
    add(QStringLiteral("〒対局"), _actions.mailRoom);
    if (_view.mailUnread > 0)
        buttons->addWidget(subRowCount(QString::number(_view.mailUnread), kSubRowRed));
    if (_view.lessonRoom) {
        add(QStringLiteral("指導対局の設定"), _view.lessonEnabled ? _actions.lesson : std::function<void()>());
        if (!_view.lessonFigure.isEmpty()) {
            QLabel* figure = subRowCount(_view.lessonFigure, _button);
            figure->setObjectName(QStringLiteral("lessonFigure"));
            buttons->addWidget(figure);
        }
    }
    row->addWidget(_items, 1);
    _toggle = lobby_kit::btn(_view.subShown ? QStringLiteral("↓") : QStringLiteral("↑"), _button, _onToggle);
    // Aligned to the top so that the toggle stays beside the first row when the buttons wrap.
    row->addWidget(_toggle, 0, Qt::AlignTop);
    // A child made while its parent is already on screen starts hidden.
    _items->show();
    _toggle->show();
}

QPushButton* LobbySubRow::button(const QString& label) const
{
    // Matched by the current face, so the rest button is found as "休憩" or "解除" depending on the
    // view. The pointer holds only until the next rebuild.
    if (_toggle && _toggle->text() == label)
        return _toggle;
    for (QPushButton* b : _items->findChildren<QPushButton*>())
        if (b->text() == label)
            return b;
    return nullptr;
}
