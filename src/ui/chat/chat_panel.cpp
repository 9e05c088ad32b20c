/*
 * Runs a chat with two tabs, an input row and a picked line for reports. _entries holds the lines
 * of both tabs in order of arrival; _placeOf gives each entry's tab and row, and the two row lists
 * lead from a row back to its entry. These grow together in _append and are emptied together in
 * _clear, in step with the line models. Lines come from send and incoming, while setArgs brings in
 * the settings and decides what must be shown again. Scrolling and the warnings about partners who
 * left are queued for a later turn of the event loop.
 */
#include "ui/chat/chat_panel.h"

#include "messages/chat_msg.h"
#include "messages/game_view_msg.h"
#include "net/lobby/chat_event.h"
#include "ui/chat/chat_kit.h"
#include "ui/chat/chat_line_view.h"
#include "ui/chat/chat_menu_button.h"
#include "ui/dialogs/report_dialog_314.h"
#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/frame/kv_theme.h"
#include "util/chat/chat_font_349.h"
#include "util/chat/chat_menus.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr qint64 kPanelSnackMs = 4000;
constexpr int kPanelInputRow = 40;
constexpr quint32 kPanelTabDark = 0xFF37474F;
constexpr quint32 kPanelTabLight = 0xFFECEFF1;
constexpr quint32 kPanelTabGreyText = 0xFF757575;
constexpr quint32 kPanelAmber = 0xFFB36B00;
constexpr quint32 kPanelRose = 0xFFAD1457;
constexpr quint32 kPanelOperations = 0xFF546E7A;
constexpr quint32 kPanelPickRed = 0xFFC62828;
constexpr quint32 kPanelLineGrey = 0xFFDDDDDD;

const QString kPanelHint = QStringLiteral("発言（Enter で送信）");
const QString kPanelNoChat = QStringLiteral("この対局室ではチャットできません");
const QString kPanelNoPartner = QStringLiteral("入室一覧で指定相手を選んでください。");
const QString kPanelSaved = QStringLiteral("チャットを保存しました。");

}  // namespace

ChatPanel::ChatPanel(QWidget* parent)
    : QWidget(parent), _fontSize(chat_font_349::gChatFont349().value())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    _frame = new QFrame;
    _frame->setObjectName(QStringLiteral("lobbyChat"));
    _frame->setMinimumHeight(40);
    auto* framed = new QVBoxLayout(_frame);
    framed->setContentsMargins(2, 2, 2, 2);
    framed->setSpacing(0);
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(0);
    _allTab = chat_kit::tab(QStringLiteral("全員"));
    _designateTab = chat_kit::tab(QStringLiteral("指定"));
    tabs->addWidget(_allTab, 1);
    tabs->addWidget(_designateTab, 1);
    framed->addLayout(tabs);
    _designatedLine = new QLabel;
    // Partner names are shown literally, so markup characters in one have no effect.
    _designatedLine->setTextFormat(Qt::PlainText);
    // Ignoring the label's preferred width keeps a long row of names from widening the whole
    // panel.
    _designatedLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    _designatedLine->setContentsMargins(6, 2, 6, 2);
    QFont amber = _designatedLine->font();
    amber.setPointSizeF(11);
    _designatedLine->setFont(amber);
    _designatedLine->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(kv_theme::css(kPanelAmber)));
    _designatedLine->hide();
    framed->addWidget(_designatedLine);
    _lists = new QStackedWidget;
    _allList = new ChatLineView;
    _designateList = new ChatLineView;
    for (ChatLineView* list : {_allList, _designateList}) {
        list->setFontPoints(_fontSize);
        _lists->addWidget(list);
        const bool designate = list == _designateList;
        // Which tab the list belongs to is captured by value, as the loop variable is gone by the
        // time of a tap. A row without an entry becomes −1, which togglePick ignores, and
        // reportEnabled is read at the tap, so later arguments count.
        list->setOnTap([this, designate](int row) {
            if (_args.reportEnabled)
                togglePick(rowsOf(designate).value(row, -1));
        });
    }
    framed->addWidget(_lists, 1);
    column->addWidget(_frame, 1);

    auto* inputRow = new QWidget;
    inputRow->setFixedHeight(kPanelInputRow);
    auto* row = new QHBoxLayout(inputRow);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(4);
    _greeting = new ChatMenuButton(QStringLiteral("話"), kPanelRose,
                                   chat_menu_ui::greetingMenu([this](const QString& g) { insertGreeting(g); }),
                                   QSize(32, 32));
    _greeting->setToolTip(QStringLiteral("チャット"));
    _operations = new ChatMenuButton(QStringLiteral("※"), kPanelOperations,
                                     chat_menu_ui::operationsMenu([this](const QString& v) { onFunc(v); }),
                                     QSize(32, 32));
    _operations->setToolTip(QStringLiteral("操作"));
    _report = new KvReportButton([this] { report(); }, 26);
    _input = new QLineEdit;
    QFont inputFont = _input->font();
    inputFont.setPointSizeF(12);
    _input->setFont(inputFont);
    row->addWidget(_greeting);
    row->addWidget(_operations);
    row->addWidget(_report);
    row->addWidget(_input, 1);
    column->addWidget(inputRow);

    connect(_allTab, &QPushButton::clicked, this, [this] { chooseTab(false); });
    connect(_designateTab, &QPushButton::clicked, this, [this] { chooseTab(true); });
    connect(_input, &QLineEdit::returnPressed, this, [this] { send(); });
    // The notifier is shared, so a size changed elsewhere reaches this panel too; with the panel
    // as context, the connection ends when it is destroyed.
    connect(&chat_font_349::gChatFont349(), &chat_font_349::ChatFontNotifier::changed, this,
            [this](qreal points) { _onChatFont349(points); });

    // These three read the default arguments, so the panel has a complete look before the first
    // setArgs.
    _restyleFrame();
    _showTab();
    _showInputState();
}

ChatPanel::~ChatPanel() = default;

ChatLineView* ChatPanel::shownList() const
{
    return _designateMode ? _designateList : _allList;
}

QString ChatPanel::lineText(const chat_panel::ChatEntry& entry) const
{
    return chat_panel::lineOf(entry, _args.myName);
}

void ChatPanel::setArgs(ChatPanelArgs args)
{
    // The lobby hands its arguments over at every refresh: only what changed is shown again,
    // so a refresh costs nothing however long the chat is.
    const bool roomChanged = _argsGiven && args.room != _args.room;
    // The comparisons need the old arguments and so come before the move into _args. This one
    // holds only when the list goes from empty to filled: exchanging one partner for another
    // leaves the tab as it is.
    const bool firstPartner = _args.designated.isEmpty() && !args.designated.isEmpty();
    const bool reportChanged = !_argsGiven || args.reportEnabled != _args.reportEnabled;
    const bool frameChanged = args.frame != _args.frame;
    const bool partnersChanged = args.designated != _args.designated || args.myUid != _args.myUid;
    const bool wasDesignate = _designateMode;
    _args = std::move(args);
    _argsGiven = true;
    // The first arguments do not count as a change of room, so lines that arrived before them are
    // kept.
    if (roomChanged) {
        _clear();
        _designateMode = false;
    }
    // Comes after the reset for a new room, so a first partner arriving together with the room
    // still opens the designated tab.
    if (firstPartner)
        _designateMode = true;
    if (reportChanged) {
        // The callback is given to the button when it is built, so switching reports on or off
        // takes a new button; an empty function stands for off.
        auto* button = new KvReportButton(_args.reportEnabled ? std::function<void()>([this] { report(); })
                                                              : std::function<void()>(),
                                          26);
        // replaceWidget hands back the layout item of the old button, which the caller must
        // delete. The button itself is not part of that item and is deleted separately.
        delete _report->parentWidget()->layout()->replaceWidget(_report, button);
        delete _report;
        _report = button;
    }
    if (frameChanged)
        _restyleFrame();
    // _showTab refreshes the line of partners as well, so a change of partners needs its own call
    // only when the tab stays.
    if (roomChanged || _designateMode != wasDesignate)
        _showTab();
    else if (partnersChanged)
        _showDesignatedLine();
    _showInputState();
}

void ChatPanel::_restyleFrame()
{
    // The selector names the frame's object, which keeps the border off the widgets inside it; a
    // plain QFrame rule would also match the label, since QLabel derives from QFrame.
    _frame->setStyleSheet(
        QStringLiteral("QFrame#lobbyChat { background: white; border: 2px solid %1; }").arg(kv_theme::css(_args.frame)));
}

void ChatPanel::_showTab()
{
    const chat_kit::TabLook active{kPanelTabDark, 0xFFFFFFFF, kPanelTabDark};
    const chat_kit::TabLook other{kPanelTabLight, kPanelTabGreyText, kPanelTabDark};
    chat_kit::styleTab(_allTab, !_designateMode, _designateMode ? other : active);
    chat_kit::styleTab(_designateTab, _designateMode, _designateMode ? active : other);
    _lists->setCurrentWidget(shownList());
    _showDesignatedLine();
}

void ChatPanel::_showDesignatedLine()
{
    const QList<chat_panel::ChatPartner> to = _recipients();
    // On the designated tab the line is still hidden when nobody is left to receive, so its place
    // goes to the list.
    const bool shown = _designateMode && !to.isEmpty();
    if (shown) {
        QStringList names;
        for (const chat_panel::ChatPartner& partner : to)
            names << partner.name;
        _designatedLine->setText(GameViewMsg::designated(names));
    }
    _designatedLine->setVisible(shown);
}

void ChatPanel::_showInputState()
{
    const bool enabled = _args.chatEnabled;
    _input->setEnabled(enabled);
    _greeting->setEnabled(enabled);
    _input->setPlaceholderText(enabled ? kPanelHint : _args.readOnlyText.value_or(kPanelNoChat));
}

QList<chat_panel::ChatPartner> ChatPanel::_recipients() const
{
    // Both the line of names and send use this list, so the names on show are those a text goes
    // to.
    return chat_panel::recipients(_args.designated, _args.myUid);
}

void ChatPanel::chooseTab(bool designate)
{
    // The tab is settled before the callback runs, so a setArgs called from inside it finds the
    // new mode. setArgs and incoming set the mode directly and therefore do not clear the
    // designation.
    _designateMode = designate;
    _showTab();
    if (!designate && _args.onClearDesignation)
        _args.onClearDesignation();
}

void ChatPanel::send()
{
    if (!_args.chatEnabled)
        return;
    const QString text = _input->text().trimmed();
    if (text.isEmpty())
        return;
    // On the tab for everyone the list stays empty, and an empty list tells onSend that the text
    // has no chosen recipients.
    const QList<chat_panel::ChatPartner> to = _designateMode ? _recipients() : QList<chat_panel::ChatPartner>();
    // Returns before the input is cleared, so the text is still there once a partner has been
    // chosen.
    if (_designateMode && to.isEmpty()) {
        kvShowSnack(this, kPanelNoPartner, kPanelSnackMs);
        return;
    }
    // The own line is shown at once, without waiting for an event; incoming skips chat events
    // marked as mine, so it does not appear twice.
    chat_panel::ChatEntry own;
    own.name = _args.myName;
    own.text = text;
    own.mine = true;
    own.designated = !to.isEmpty();
    own.toNames = chat_panel::namesOf(to);
    _append(own);
    if (_args.onSend)
        _args.onSend(text, to);
    _input->clear();
    _scrollDown();
    _input->setFocus();
    // Asks for the focus again once the work queued so far has run, in case that took it away; by
    // then the panel may be hidden or the chat closed, hence the check.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isVisible() && _args.chatEnabled)
                _input->setFocus();
        },
        Qt::QueuedConnection);
}

void ChatPanel::incoming(const ChatEvent& event)
{
    if (event.kind == u"chat") {
        if (event.mine)
            return;
        chat_panel::ChatEntry line;
        line.name = event.name;
        line.text = event.text;
        line.designated = event.designated();
        _append(line);
        // A designated line brings its tab to the front before the callback hears of it.
        // _scrollDown comes after this, because it picks the list that is shown when it is called.
        if (line.designated) {
            _designateMode = true;
            _showTab();
            if (_args.onDesignatedLine)
                _args.onDesignatedLine();
        }
        _scrollDown();
    } else if (event.kind == u"peer_left") {
        chat_panel::ChatEntry notice;
        notice.text = ChatMsg::peerLeftNotice(event.name);
        notice.system = true;
        _append(notice);
        _designateMode = true;
        _showTab();
        _scrollDown();
    } else if (event.kind == u"blocked" && !event.leftNames.isEmpty()) {
        const QStringList names = event.leftNames;
        // Queued so that the dialog opens after the handling of this event has returned.
        QMetaObject::invokeMethod(this, [this, names] { _warnLeft(names); }, Qt::QueuedConnection);
    }
}

// Shows one dialog per name, in order: for two names the first dialog's end calls this again with
// the second, and the empty list after that stops it. The answer is not read, so any way of
// closing leads on to the next name.
void ChatPanel::_warnLeft(QStringList names)
{
    if (names.isEmpty())
        return;
    const QString name = names.takeFirst();
    auto* dialog = new KvDialogOf<bool>(QStringLiteral("メッセージ"), KvDialog::Outside::closes);
    dialog->setText(ChatMsg::designatedLeft(name));
    dialog->addButton(QStringLiteral("了解"), true);
    QPointer<ChatPanel> self(this);
    dialog->open(this).then(this, [self, names](const std::optional<bool>&) {
        if (self)
            self->_warnLeft(names);
    });
}

// Files the entry under one tab. If entries 0 and 2 are for everyone and entry 1 is designated,
// _allRows is [0, 2], _designateRows is [1], and the place of entry 2 is row 1 of the first list.
void ChatPanel::_append(chat_panel::ChatEntry entry)
{
    const bool designate = chat_panel::visibleIn(entry, true);
    QList<qsizetype>& rows = designate ? _designateRows : _allRows;
    const qsizetype index = _entries.size();
    // Both the row and the entry index are sizes read before the matching append, which makes them
    // the positions the new elements are about to take.
    _placeOf.append({designate, rows.size()});
    rows.append(index);
    _entries.append(std::move(entry));
    ChatLineItem item;
    item.text = lineText(_entries.last());
    (designate ? _designateList : _allList)->lines()->append(std::move(item));
    // Must come last: it looks the entry up in _placeOf, and setLook ignores a row the model does
    // not have yet.
    _lookOf(index);
}

void ChatPanel::_lookOf(qsizetype entry)
{
    if (entry < 0 || entry >= _entries.size())
        return;
    // An empty pick compares unequal to every index, so without a pick no line gets the red
    // border.
    const bool picked = _picked == entry;
    ChatLineLook look;
    look.text = QColor(0xFF1C1C1C);
    look.fill = QColor::fromRgba(chat_panel::fillOf(_entries.at(entry)));
    look.border = QColor::fromRgba(picked ? kPanelPickRed : kPanelLineGrey);
    look.borderWidth = picked ? 2 : 1;
    look.radius = 4;
    const auto [designate, row] = _placeOf.at(entry);
    (designate ? _designateList : _allList)->lines()->setLook(int(row), look);
}

void ChatPanel::_clear()
{
    _entries.clear();
    _placeOf.clear();
    _allRows.clear();
    _designateRows.clear();
    // The pick is an index into the entries; kept over a clear, it would mark whichever new line
    // took that number.
    _picked.reset();
    _allList->lines()->clear();
    _designateList->lines()->clear();
}

void ChatPanel::insertGreeting(const QString& greeting)
{
    if (!_args.chatEnabled)
        return;
    // The greeting goes to the end of the text wherever the cursor stood, and the cursor follows
    // it there so that typing continues after it.
    _input->setText(_input->text() + greeting);
    _input->setCursorPosition(int(_input->text().size()));
}

void ChatPanel::onFunc(const QString& value)
{
    if (value == chat_menus::kSave) {
        QStringList lines;
        lines.reserve(_entries.size());
        // Goes through the entries and not through a list view, so the saved text holds the lines
        // of both tabs in the order they came.
        for (const chat_panel::ChatEntry& entry : std::as_const(_entries))
            lines << lineText(entry);
        chat_kit::copyLines(lines);
        kvShowSnack(this, kPanelSaved, kPanelSnackMs);
    } else if (value == chat_menus::kClear) {
        _clear();
    } else if (const std::optional<qreal> points = chat_menus::chooseSize(value)) {
        // Applied here directly; should the notifier announce the same size as well, setFontPoints
        // returns without a new layout.
        _onChatFont349(*points);
    }
}

void ChatPanel::_onChatFont349(qreal points)
{
    _fontSize = points;
    _allList->setFontPoints(points);
    _designateList->setFontPoints(points);
}

void ChatPanel::togglePick(qsizetype entry)
{
    if (entry < 0 || entry >= _entries.size())
        return;
    const chat_panel::ChatEntry& line = _entries.at(entry);
    // A tap on a line that cannot be reported changes nothing, so an earlier pick stays.
    if (!report_client_314::kvReportPickable(_args.myName, line.name, line.mine, line.system))
        return;
    // A second tap on the picked line takes the pick away.
    _setPick(_picked == entry ? std::nullopt : std::optional<qsizetype>(entry));
}

void ChatPanel::_setPick(std::optional<qsizetype> entry)
{
    // The pick is exchanged first because _lookOf reads it: the old line then loses its red border
    // and the new one gains it. With no pick before or after, that half is skipped.
    const std::optional<qsizetype> before = std::exchange(_picked, entry);
    if (before)
        _lookOf(*before);
    if (entry)
        _lookOf(*entry);
}

void ChatPanel::report()
{
    if (!_picked || *_picked >= _entries.size()) {
        report_dialog_314::kvReportPickFirst(this);
        return;
    }
    if (!_args.onReport)
        return;
    const qsizetype entry = *_picked;
    const chat_panel::ChatEntry& line = _entries.at(entry);
    QPointer<ChatPanel> self(this);
    // The closure keeps its own copy of the line, since the chat can be cleared and filled again
    // before the answer comes. The same index might then hold another line, so index and content
    // are both compared.
    _args.onReport(KvReportPick{line.name, line.text}).then(this, [self, entry, line](const bool& sent) {
        // Dropped only when the same line is still picked.
        if (sent && self && self->_picked == entry && entry < self->_entries.size()
            && self->_entries.at(entry) == line)
            self->_setPick(std::nullopt);
    });
}

void ChatPanel::_scrollDown()
{
    // The list is chosen now, so a later switch of tabs does not redirect the scroll. The
    // scrolling itself waits a turn, after the new row has been added, and the guarded pointer
    // covers a list destroyed meanwhile.
    QPointer<ChatLineView> list(shownList());
    QMetaObject::invokeMethod(
        this,
        [list] {
            if (list)
                list->scrollToBottom();
        },
        Qt::QueuedConnection);
}
