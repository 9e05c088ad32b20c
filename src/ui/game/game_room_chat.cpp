/*
 * Builds the game room's chat column (buttons, the two tabs, the line list and the input) and
 * keeps it in step with the room. refresh() reads the room's messages, designation and permission
 * anew; _showLines filters the messages by the current tab and remembers which room line each row
 * stands for. A tap, a report and a clear all work on the one pick kept in _shown, while sending
 * goes out through the room's client. The new line is not added here: it appears once the room's
 * list holds it and refresh() runs.
 */
#include "ui/game/game_room_chat.h"

#include "net/game/game_room.h"
#include "net/game/game_room_tools.h"
#include "net/game/game_session.h"
#include "net/game/realtime_client.h"
#include "ui/chat/chat_kit.h"
#include "ui/chat/chat_line_view.h"
#include "ui/chat/chat_menu_button.h"
#include "ui/dialogs/report_dialog_314.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/frame/kv_text_area.h"
#include "util/chat/chat_font_349.h"
#include "util/chat/chat_menus.h"
#include "util/json/json.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kRoomChatSnackMs = 2000;
constexpr int kRoomChatListHeight = 120;
// The colours are written as alpha, red, green, blue for QColor::fromRgba, so the leading FF means
// opaque.
constexpr quint32 kRoomChatStrip = 0xFFC9CDD2;
constexpr quint32 kRoomChatSlate = 0xFF37474F;
constexpr quint32 kRoomChatNearBlack = 0xFF1C1C1C;
constexpr quint32 kRoomChatTabOff = 0xFF4A4A4A;
constexpr quint32 kRoomChatPink = 0xFFF48FB1;
constexpr quint32 kRoomChatDesignated = 0xFFC2185B;

const QString kRoomChatHint = u"発言（Enter で送信）"_s;
const QString kRoomChatFreeOnly = u"自由会員の方は、チャットの閲覧だけでございます。"_s;
const QString kRoomChatClosed = u"この対局室ではチャットできません"_s;
const QString kRoomChatNoPartner = u"観戦者一覧で指定相手を選んでください。"_s;

QString roomChatText(const Json& message, const char* key)
{
    // A missing key or a value that is not a string gives an empty text, so a malformed message
    // still yields a line.
    const Json* value = kvjson::member(message, key);
    return value && value->is_string() ? kvjson::textForm(*value) : QString();
}

bool roomChatDesignated(const Json& message)
{
    // A message without a scope counts as one for everybody and lands under the 全員 tab.
    return kvjson::stringOr(message, "scope", u"all"_s) == u"designate"_s;
}

QString roomChatLineOf(const Json& message)
{
    // The colon is there even when the name is empty, giving "：text".
    return roomChatText(message, "name") + u'：' + roomChatText(message, "text");
}

}  // namespace

// The pick is held by the line's number, not its contents, so that of two lines alike
// only the one tapped is picked.
struct GameRoomChat::Shown {
    std::optional<qint64> picked;  // the picked line's number in the room's list
    // Runs parallel to `numbers`: both are replaced together in _showLines and indexed by the
    // list's row.
    QList<Json> messages;
    QList<qint64> numbers;  // of the lines shown, by row
};

GameRoomChat::GameRoomChat(GameRoom& room, GameRoomChatArgs args, QWidget* parent)
    : QWidget(parent), _room(room), _args(std::move(args)), _fontSize(chat_font_349::gChatFont349().value()),
      _shown(std::make_unique<Shown>())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(0);

    _buttonRow = new QWidget;
    // A plain QWidget does not paint its palette's window colour unless asked to, and the strip
    // would stay uncoloured.
    _buttonRow->setAutoFillBackground(true);
    QPalette strip = _buttonRow->palette();
    strip.setColor(QPalette::Window, QColor::fromRgba(kRoomChatStrip));
    _buttonRow->setPalette(strip);
    _buttonRow->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(_buttonRow);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    row->addStretch(1);
    _greeting = new ChatMenuButton(u"話"_s, kRoomChatSlate,
                                   chat_menu_ui::greetingMenu([this](const QString& g) { insertGreeting(g); }),
                                   QSize(40, 28));
    _greeting->setToolTip(u"チャット"_s);
    _operations = new ChatMenuButton(u"※"_s, kRoomChatNearBlack,
                                     chat_menu_ui::operationsMenu([this](const QString& v) { chatFunc(v); }),
                                     QSize(40, 28));
    _operations->setToolTip(u"操作"_s);
    _report = new KvReportButton([this] { report(); }, 28);
    row->addWidget(_greeting);
    row->addWidget(_operations);
    row->addWidget(_report);
    column->addWidget(_buttonRow);

    _tabs = new QWidget;
    auto* tabRow = new QHBoxLayout(_tabs);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(0);
    _allTab = chat_kit::tab(u"全員"_s);
    _designateTab = chat_kit::tab(u"指定"_s);
    tabRow->addWidget(_allTab, 1);
    tabRow->addWidget(_designateTab, 1);
    column->addWidget(_tabs);

    _list = new ChatLineView;
    _list->setObjectName(u"roomChatLog"_s);
    _list->setFrameShape(QFrame::Box);
    _list->setStyleSheet(u"QListView#roomChatLog { background: #FFFFFF; border: 1px solid #333333; }"_s);
    _list->setFontPoints(_fontSize);
    // The view reports a row of the lines shown, not an index into the room's list; togglePick
    // translates it.
    _list->setOnTap([this](int row) { togglePick(row); });
    // The filter watches the list's resizes, from which listHeightGiven is sent.
    _list->installEventFilter(this);
    column->addWidget(_list, 1);

    _input = new KvTextArea(1, 2);
    QFont inputFont = _input->font();
    inputFont.setPointSizeF(13);
    _input->setFont(inputFont);
    // Tab moves on to the next widget instead of putting a tab character into the message.
    _input->setTabChangesFocus(true);
    _input->installEventFilter(this);
    column->addWidget(_input);

    // Takes up the free height while the list is hidden, so that the button row stays at the top.
    _filler = new QWidget;
    _filler->hide();
    column->addWidget(_filler, 1);

    connect(_allTab, &QPushButton::clicked, this, [this] { chooseTab(false); });
    connect(_designateTab, &QPushButton::clicked, this, [this] { chooseTab(true); });
    // Follows size changes from the shared notifier. With `this` as context the connection ends
    // with the widget.
    connect(&chat_font_349::gChatFont349(), &chat_font_349::ChatFontNotifier::changed, this,
            [this](qreal points) { _onChatFont349(points); });

    setScrolling(false);
    refresh();
    if (!_shown->messages.isEmpty())
        _scrollDown();
}

GameRoomChat::~GameRoomChat() = default;

// The server's permission differs for games in play and finished ones. Until the room has a state
// the game counts as in play, and the room type is worked out without one.
bool GameRoomChat::readOnly() const
{
    const std::optional<GameState>& state = _room._state;
    const bool finished = state && state->status == u"finished"_s;
    return realtime_game_screen::chatReadOnly(
        finished ? _room.client().chatOkFinished() : _room.client().chatOkPlaying(), _args.memberType,
        realtime_game_screen::gameRoomType(_args.roomName, state ? &*state : nullptr));
}

// Only meaningful while readOnly() is true; it does not check that itself.
QString GameRoomChat::readOnlyText() const
{
    return _args.memberType == u"free"_s ? kRoomChatFreeOnly : kRoomChatClosed;
}

bool GameRoomChat::designateOn() const
{
    // The stored mode alone is not enough: when designation is not available the chat behaves as
    // on the 全員 tab, even if the mode is still set.
    return _room.canDesignate() && _room.designation().designateMode();
}

bool GameRoomChat::hasPick() const
{
    return _shown->picked.has_value();
}

QStringList GameRoomChat::shownLines() const
{
    QStringList lines;
    for (const Json& message : _shown->messages)
        lines << roomChatLineOf(message);
    return lines;
}

void GameRoomChat::refresh()
{
    _showTabs();
    _showLines();
    _showPermission();
}

void GameRoomChat::_showLines()
{
    const QList<Json>& messages = _room.chatMessages();
    const bool designate = designateOn();
    std::optional<qint64>& picked = _shown->picked;
    // The room may have dropped the picked line from the front of its list, and a pick that points
    // at nothing must not stay.
    if (picked && !_pickedMessage())
        picked.reset();
    QList<Json> shown;
    QList<qint64> numbers;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (roomChatDesignated(messages[i]) == designate) {
            shown << messages[i];
            // Numbers count from the first line ever held, so they survive drops: with 30 dropped,
            // index 5 is number 35, and after 3 more drops the same line is index 2 and still 35.
            numbers << _room.chatDropped() + i;
        }
    }
    // Has to be read before the stored messages are replaced. Changing to a tab with more lines
    // counts as growing too and scrolls to the end.
    const bool grew = shown.size() > _shown->messages.size();
    QList<ChatLineItem> items;
    items.reserve(shown.size());
    for (qsizetype row = 0; row < shown.size(); ++row) {
        const Json& message = shown[row];
        ChatLineItem item;
        item.text = roomChatLineOf(message);
        item.look.text = QColor::fromRgba(roomChatDesignated(message) ? kRoomChatDesignated : kRoomChatNearBlack);
        // Without a pick the comparison is false for each row, as an empty optional equals no
        // number.
        if (const std::optional<KvReportDeco> deco = report_dialog_314::kvReportPickDeco(picked == numbers[row])) {
            item.look.border = deco->border;
            item.look.borderWidth = deco->width;
            item.look.radius = deco->radius;
            item.look.fill = deco->fill;
        }
        items << std::move(item);
    }
    const bool sameRows = shown == _shown->messages && designate == _shownDesignate;
    _shown->messages = std::move(shown);
    _shown->numbers = std::move(numbers);
    _shownDesignate = designate;
    // With the same lines only the looks can differ, for instance after a pick, so the items stay
    // in the view and are just restyled. The numbers were stored above all the same, because equal
    // texts may have moved to other numbers.
    if (sameRows) {
        for (int row = 0; row < items.size(); ++row)
            _list->lines()->setLook(row, items.at(row).look);
        return;
    }
    _list->lines()->setItems(std::move(items));
    if (grew)
        _scrollDown();
}

void GameRoomChat::_showTabs()
{
    const bool can = _room.canDesignate();
    // The tabs need both an open chat and the right to designate, so setOpen and refresh each come
    // through here.
    _tabs->setVisible(_open && can);
    const bool on = designateOn();
    const chat_kit::TabLook active{kRoomChatNearBlack, 0xFFFFFFFF, kRoomChatPink};
    const chat_kit::TabLook other{kRoomChatTabOff, 0xFFFFFFFF, kRoomChatPink};
    chat_kit::styleTab(_allTab, !on, on ? other : active);
    chat_kit::styleTab(_designateTab, on, on ? active : other);
}

void GameRoomChat::_showPermission()
{
    const bool locked = readOnly();
    // refresh() runs often; without this each run would build a new report button.
    if (_shownReadOnly == locked)
        return;
    _shownReadOnly = locked;
    _greeting->setEnabled(!locked);
    _input->setEnabled(!locked);
    _input->setPlaceholderText(locked ? readOnlyText() : kRoomChatHint);
    // The action is fixed when the button is made, so a change of permission needs a new button;
    // an empty function stands for the locked one. The local variable hides the method's name,
    // hence this->report().
    auto* report = new KvReportButton(locked ? std::function<void()>() : std::function<void()>([this] { this->report(); }),
                                      28);
    // replaceWidget puts the new button in the old one's place and returns the old layout item,
    // which the caller owns. The old widget itself is not deleted by that and goes separately.
    delete _buttonRow->layout()->replaceWidget(_report, report);
    delete _report;
    _report = report;
}

void GameRoomChat::setOpen(bool open)
{
    _open = open;
    _list->setVisible(open);
    _input->setVisible(open);
    // In the scrolling form the column has no spare height to fill, so the filler stays hidden
    // there even when the chat is closed.
    _filler->setVisible(!open && !_scrolling);
    _showTabs();
}

void GameRoomChat::setScrolling(bool scrolling)
{
    _scrolling = scrolling;
    if (scrolling) {
        // Sets the minimum and the maximum height at once, which is why the other branch has to
        // release both.
        _list->setFixedHeight(kRoomChatListHeight);
        _list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    } else {
        // The list takes what the column leaves and asks for nothing, so that the column's
        // wanted height never runs past the window; a list left below 120 pixels makes
        // the column switch to its scrolling form.
        _list->setMinimumHeight(0);
        // QWIDGETSIZE_MAX is Qt's value for no limit.
        _list->setMaximumHeight(QWIDGETSIZE_MAX);
        _list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    }
    _filler->setVisible(!_open && !scrolling);
}

bool GameRoomChat::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _input && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter with Shift, Ctrl or Alt goes on to the text area. The keypad's Enter carries a
        // keypad modifier, which is not in this mask, so it sends as well.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            send();
            // Consumes the key, otherwise a line break would be typed into the input just cleared.
            return true;
        }
    }
    // Only the free-growing list tells how much room the column leaves; in the scrolling form the
    // height is fixed and would say nothing.
    if (watched == _list && event->type() == QEvent::Resize && !_scrolling && _open)
        emit listHeightGiven(static_cast<QResizeEvent*>(event)->size().height());
    return QWidget::eventFilter(watched, event);
}

void GameRoomChat::_snack(const QString& text)
{
    kvShowSnack(this, text, kRoomChatSnackMs);
}

void GameRoomChat::chooseTab(bool designate)
{
    // The mode lives in the room's designation, not in this widget, so it is set first, then drawn
    // by refresh(), and listeners hear of it last.
    _room.designation().setMode(designate);
    refresh();
    emit designationChanged();
}

// Each early return leaves the typed text in the input. Blank text is dropped silently, while a
// locked chat or a missing partner is explained in a snack.
void GameRoomChat::send()
{
    if (readOnly()) {
        _snack(readOnlyText());
        return;
    }
    const QString text = _input->toPlainText().trimmed();
    if (text.isEmpty())
        return;
    const GameChatDesignation& designation = _room.designation();
    if (designateOn() && designation.names().isEmpty()) {
        _snack(kRoomChatNoPartner);
        return;
    }
    // Only a seated player sends a name: black's for colour 1, white's for colour 2. A watcher, or
    // a seat whose player is not known yet, sends an empty one.
    QString name;
    if ((_args.color == 1 || _args.color == 2) && _room._state) {
        const std::optional<PlayerInfo>& own = _args.color == 2 ? _room._state->whitePlayer : _room._state->blackPlayer;
        if (own)
            name = own->name;
    }
    // An empty list means the message is for everybody. The check above keeps designate mode from
    // arriving here without names and so addressing everybody by mistake.
    const QStringList to = designateOn() ? designation.names() : QStringList();
    _room.client().sendChat(text, name, to);
    _input->clear();
    _input->setFocus();
    QPointer<GameRoomChat> self(this);
    // The second focus call runs from the event loop, after the current key event is finished. By
    // then the room may be gone from view or locked, so both are checked again.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && self->_room.shown() && !self->readOnly())
                self->_input->setFocus();
        },
        Qt::QueuedConnection);
}

void GameRoomChat::insertGreeting(const QString& greeting)
{
    if (readOnly()) {
        _snack(readOnlyText());
        return;
    }
    // The greeting goes to the end of the text wherever the cursor was, and is not sent.
    // setPlainText puts the cursor at the start, so it is moved to the end for further typing.
    _input->setPlainText(_input->toPlainText() + greeting);
    _input->moveCursor(QTextCursor::End);
}

void GameRoomChat::chatFunc(const QString& value)
{
    if (value == chat_menus::kSave) {
        QStringList lines;
        // Takes the room's whole list, so the lines of both tabs are saved, not just the ones
        // shown.
        for (const Json& message : _room.chatMessages())
            lines << roomChatLineOf(message);
        chat_kit::copyLines(lines);
        _snack(u"チャットを保存しました。"_s);
    } else if (value == chat_menus::kClear) {
        // The pick is a number in the list about to be emptied, so it goes first.
        _shown->picked.reset();
        _room.clearChat();
        refresh();
    } else if (const std::optional<qreal> points = chat_menus::chooseSize(value)) {
        // The notifier may announce the same size as well; setting it twice gives the same result.
        _onChatFont349(*points);
    }
}

void GameRoomChat::_onChatFont349(qreal points)
{
    _fontSize = points;
    _list->setFontPoints(points);
}

void GameRoomChat::togglePick(int row)
{
    // The row comes from the view and is checked against the lines stored at the last _showLines.
    if (readOnly() || row < 0 || row >= _shown->messages.size())
        return;
    const Json& message = _shown->messages.at(row);
    if (!report_client_314::kvReportPickable(_args.myName, roomChatText(message, "name")))
        return;
    const qint64 number = _shown->numbers.at(row);
    // Tapping the picked line again clears the pick, and tapping another moves it, so at most one
    // line is picked.
    if (_shown->picked == number)
        _shown->picked.reset();
    else
        _shown->picked = number;
    _showLines();
}

void GameRoomChat::report()
{
    const Json* picked = _pickedMessage();
    if (!picked) {
        report_dialog_314::kvReportPickFirst(this);
        return;
    }
    // Copied because the pointer leads into the room's own list, which can change while the dialog
    // is open.
    const Json message = *picked;
    const qint64 number = *_shown->picked;
    // Colours 1 and 2 are the players; any other value reports as a watcher.
    const bool observer = _args.color != 1 && _args.color != 2;
    const KvReportPick pick{roomChatText(message, "name"), roomChatText(message, "text")};
    report_dialog_314::showKvReportDialog(this, _args.apiBase.isEmpty() ? std::nullopt : std::optional(_args.apiBase),
                                          pick, observer ? u"watch"_s : u"game"_s, _args.gameId, _args.token)
        .then(this, [this, number](const bool& sent) {
            // The answer comes later, when another line may be picked. If 35 was reported and 41
            // is picked by now, the pick on 41 stays.
            if (sent && _room.shown() && _shown->picked == number) {
                _shown->picked.reset();
                _showLines();
            }
        });
}

const Json* GameRoomChat::_pickedMessage() const
{
    if (!_shown->picked)
        return nullptr;
    // The reverse of the numbering in _showLines: number 35 with 33 dropped is index 2, and with
    // 36 dropped it is -1, so there is no message. The pointer returned holds only until the
    // room's list changes.
    const qint64 index = *_shown->picked - _room.chatDropped();
    const QList<Json>& messages = _room.chatMessages();
    return index >= 0 && index < messages.size() ? &messages[index] : nullptr;
}

void GameRoomChat::_scrollDown()
{
    QPointer<ChatLineView> list(_list);
    // Queued so that the view has taken in its new rows before it scrolls; the QPointer covers a
    // list deleted in the meantime.
    QMetaObject::invokeMethod(
        this,
        [list] {
            if (list)
                list->scrollToBottom();
        },
        Qt::QueuedConnection);
}
