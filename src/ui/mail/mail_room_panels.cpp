/*
 * Draws the mail room's list, its bar of buttons and the member's statistics from a shared
 * MailRoomState, and passes presses back to it. The panels keep a reference to that state, so it
 * has to outlive them. After a change of the state their refresh() must be called: the list then
 * takes over its entries and builds rows on demand, the buttons are remade only when their look
 * changed, and the statistics refill fixed labels. The free helpers supply cells, colours and
 * style sheets, and the column list must agree with the cells of each row.
 */
#include "ui/mail/mail_room_panels.h"

#include "engine/kifu_naming.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_room_state.h"
#include "ui/frame/kv_flow_layout.h"
#include "ui/frame/kv_retire.h"
#include "util/async/in_turns.h"
#include "util/rooms/korvane_rooms.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <utility>

using namespace mail_room_screen;

namespace {

constexpr quint32 kBlue = 0xFF2E75B6;
constexpr quint32 kOrange = 0xFFE65100;
constexpr quint32 kRed = 0xFFD32F2F;
constexpr quint32 kWhite = 0xFFFFFFFF;
constexpr quint32 kBlack = 0xFF000000;
constexpr quint32 kSelectedBg = 0xFF1F3B73;
constexpr quint32 kWaitingBg = 0xFFFFF3E0;
constexpr quint32 kTrashBg = 0xFFEEEEEE;
constexpr quint32 kTabOn = 0xFF16325C;
constexpr quint32 kTabOff = 0xFF6E7580;

// Alpha is masked off and the rest padded to six digits, as a style sheet needs: 0xFF2E75B6
// becomes #2e75b6 and 0xFF000000 becomes #000000.
QString hex(quint32 argb)
{
    return QStringLiteral("#%1").arg(argb & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

MailListCell cell(const QString& text, quint32 colour, bool bold = false, qreal size = 12.5, bool centred = true)
{
    MailListCell c;
    c.text = text;
    c.colour = colour;
    c.bold = bold;
    c.size = size;
    c.centred = centred;
    return c;
}

// The order 0 to 3 is that of the four profile columns in columnsOf and of the choices in pf;
// changing one means changing all three.
void addProfileCells(MailListRow& row, const MailRoomState& st, const QString& member, quint32 ink, bool bold)
{
    for (int which = 0; which < 4; ++which)
        row.cells << cell(mail_room_panels::pf(st, member, which), ink, bold);
}

// Yields nine cells in the order of columnsOf for the message boxes: marks, game, party, four
// profile cells, date, subject. A cell added or left out here would shift the later ones under a
// wrong heading.
MailListRow messageRow(const MailRoomState& st, const MailMessage& m, const QSet<qint64>& waitingGids)
{
    const bool selected = st._selId == m.id;
    const bool unread = st._box == MailBoxKind::inbox && m.unread;
    const bool waiting = m.gameId >= 1 && waitingGids.contains(m.gameId);
    const quint32 ink = selected ? kWhite : kBlack;
    MailListRow row;
    MailListCell marks;
    marks.marks = {{unread ? QStringLiteral("＊") : QString(), selected ? kWhite : kRed},
                   {m.hasKifu ? QStringLiteral("Ｋ") : QString(), selected ? kWhite : kBlue},
                   {waiting ? QStringLiteral("待") : QString(), selected ? kWhite : kOrange}};
    row.cells << marks;
    row.cells << cell(rowGameLabel(m.gameId), selected ? kWhite : kBlue, true, 12);
    const QString party = listPartyName(m, st._box, st._me);
    row.cells << cell(party, ink, unread);
    addProfileCells(row, st, party, ink, unread);
    row.cells << cell(formatMailDate(m.createdAt), ink, unread);
    row.cells << cell(mailRowSubject(m.title, m.gameId), ink, unread, 12.5, false);
    // The first match wins: selection, then a waiting move, then the grey of the trash box. A
    // selected waiting row is therefore dark blue and not pale orange.
    row.background = selected ? kSelectedBg : waiting ? kWaitingBg : st._box == MailBoxKind::trash ? kTrashBg : kWhite;
    return row;
}

// Fills the same nine columns as messageRow, with the unsent mark standing in the date column, so
// both kinds of row can share one list.
MailListRow draftRow(const MailRoomState& st, const MailQueueItem& q)
{
    const bool selected = st._selDraft == q;
    const quint32 ink = selected ? kWhite : kBlack;
    const auto* move = std::get_if<MailMoveDraft>(q.get());
    // A row that is not a move is read as a MailDraft; std::get would throw for any other kind, so
    // a new kind of queue item needs its own case here.
    const QString party = move ? move->opponent : std::get<MailDraft>(*q).to;
    const qint64 gid = queueGameId(*q);
    MailListRow row;
    MailListCell marks;
    marks.marks = {{QString(), kWhite}, {move ? QStringLiteral("Ｋ") : QString(), selected ? kWhite : kBlue}};
    row.cells << marks;
    row.cells << cell(gid > 0 ? u'#' + QString::number(gid) : QString(), selected ? kWhite : kBlue, true, 12);
    row.cells << cell(party, ink);
    addProfileCells(row, st, party, ink, false);
    row.cells << cell(QStringLiteral("未送信"), selected ? kWhite : kRed, true);
    row.cells << cell(draftRowSubject(*q), ink, false, 12.5, false);
    row.background = selected ? kSelectedBg : kWaitingBg;
    return row;
}

// Eight cells, as the finished box has no marks column: game, opponent, four profile cells, date,
// result.
MailListRow finishedRow(const MailRoomState& st, const MailFinishedGame& g)
{
    const bool selected = st._selFinGid == g.gameId;
    const quint32 ink = selected ? kWhite : kBlack;
    const QString opponent = finishedOpponent(g, st._me);
    MailListRow row;
    row.cells << cell(u'#' + QString::number(g.gameId), selected ? kWhite : kBlue, true, 12);
    row.cells << cell(opponent, ink);
    addProfileCells(row, st, opponent, ink, false);
    row.cells << cell(formatMailDate(finishedDateOf(g)), ink);
    row.cells << cell(g.resultLabel, ink, false, 12.5, false);
    row.background = selected ? kSelectedBg : kWhite;
    return row;
}

// The plain text format keeps text that looks like markup from being rendered as such. The size is
// scaled by 0.75, so 12 gives 9 points.
QLabel* smallText(QWidget* parent, const QString& text, qreal size, bool bold, quint32 colour = kBlack)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPointSizeF(size * 0.75);
    f.setBold(bold);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color:%1;").arg(hex(colour)));
    return label;
}

}  // namespace

namespace mail_room_panels {

// Each heading is paired with its width, and the order has to match the cells that messageRow,
// draftRow and finishedRow append. The finished box gives eight columns, the others nine; the
// party column is headed by recipient in the sent box and by sender in the other message boxes.
QList<std::pair<QString, int>> columnsOf(const MailRoomState& st)
{
    const QList<std::pair<QString, int>> profile{
        {QStringLiteral("段級位"), 64}, {QStringLiteral("階級"), 40}, {QStringLiteral("会員"), 40}, {QStringLiteral("地域"), 56}};
    if (st._box == MailBoxKind::finished)
        return QList<std::pair<QString, int>>{{QStringLiteral("対局"), 48}, {QStringLiteral("対局相手"), 100}} + profile
               + QList<std::pair<QString, int>>{{QStringLiteral("日時"), 128}, {QStringLiteral("結果"), 0}};
    const QString party = st._box == MailBoxKind::sent ? QStringLiteral("宛先") : QStringLiteral("送信元");
    return QList<std::pair<QString, int>>{{QString(), 56}, {QStringLiteral("対局"), 48}, {party, 100}} + profile
           + QList<std::pair<QString, int>>{{QStringLiteral("日時"), 128}, {QStringLiteral("標題"), 0}};
}

QString emptyTextOf(const MailRoomState& st)
{
    switch (st._box) {
    case MailBoxKind::finished:
        return QStringLiteral("終了した対局はありません");
    case MailBoxKind::trash:
        return QStringLiteral("ゴミ箱は空です");
    default:
        return QStringLiteral("メッセージはありません");
    }
}

// A dash stands both for a member whose profile is not held and for an empty field. The choice
// falls through to the region for anything but 0, 1 and 2.
QString pf(const MailRoomState& st, const QString& member, int which)
{
    const MailProfile* const it = st._profileOf(member);
    if (!it)
        return QStringLiteral("－");
    const QString value = which == 0 ? it->rankLabel : which == 1 ? it->kaikyuText() : which == 2 ? it->member : it->region;
    return value.isEmpty() ? QStringLiteral("－") : value;
}

QString hexOf(quint32 argb)
{
    return hex(argb);
}

// Setting a style sheet makes Qt polish the widget and its children again, so an unchanged one is
// skipped; the refresh() methods come here on each update.
void restyle(QWidget* widget, const QString& css)
{
    if (widget->styleSheet() != css)
        widget->setStyleSheet(css);
}

void barGround(QWidget* bar, quint32 colour)
{
    // The class name as selector limits the background to the bar's own type; a bare rule would
    // pass on to the buttons and labels inside it.
    restyle(bar, QStringLiteral("%1{background:%2;}").arg(QLatin1String(bar->metaObject()->className()), hex(colour)));
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(colour));
    bar->setPalette(pal);
}

void whiteCard(QWidget* panel)
{
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
}

// row is handed out to the caller, who can add widgets behind the title; the title's stretch of 1
// pushes them to the right. The layout belongs to the strip, and the strip to parent.
QWidget* headerStrip(const QString& text, quint32 colour, QHBoxLayout*& row, QWidget* parent)
{
    auto* strip = new QWidget(parent);
    strip->setObjectName(QStringLiteral("mailStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    paintStrip(strip, colour);
    row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(smallText(strip, text, 11, true, kWhite), 1);
    return strip;
}

void paintStrip(QWidget* strip, quint32 colour)
{
    restyle(strip, QStringLiteral("#mailStrip{background:%1;}").arg(hex(colour)));
}

QPushButton* roomButton(const QString& text, quint32 colour, bool enabled, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setEnabled(enabled);
    button->setFixedHeight(30);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;font-weight:bold;font-size:9pt;"
                                         "border:none;border-radius:4px;padding:0 10px;}"
                                         "QPushButton:disabled{background:#afc3d6;}")
                              .arg(hex(colour)));
    return button;
}

}  // namespace mail_room_panels

MailListPanel::MailListPanel(MailRoomState& st, QWidget* parent) : QWidget(parent), _st(st)
{
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("MailListPanel{background:white;}"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _title = smallText(this, QString(), 11, true, kWhite);
    _title->setContentsMargins(8, 4, 8, 4);
    _title->setAutoFillBackground(true);
    column->addWidget(_title);
    _list = new MailListView(this);
    column->addWidget(_list, 1);
    connect(_list, &MailListView::tapped, this, &MailListPanel::tapped);
    connect(_list, &MailListView::doubleTapped, this, &MailListPanel::doubleTapped);
}

void MailListPanel::refresh()
{
    const KvRoomColors& rc = _st._rc();
    _title->setText(_st._boxTitle());
    mail_room_panels::restyle(_title, QStringLiteral("background:%1;color:white;").arg(hex(rc.header)));
    _list->setColumns(mail_room_panels::columnsOf(_st), rc.buttonBar);
    _list->setEmptyText(mail_room_panels::emptyTextOf(_st));
    // What the list showed is let go a share a turn: a box holds thousands.
    releaseInTurns(this, std::exchange(_games, {}));
    releaseInTurns(this, std::exchange(_source, {}));
    // Emptied for every box, because the count below adds all three lists: entries left from the
    // box shown before would be counted as rows.
    _drafts.clear();
    _shownAt.clear();
    if (_st._box == MailBoxKind::finished) {
        _games = _st._finList();
    } else {
        _drafts = _st._draftList();
        // _source takes the messages and _shownAt the positions in it that are shown, in display
        // order; message() needs both from the same call.
        _shownAt = _st._listAt(_source);
        _waiting = queuedBlockingGids(_st._queue);
    }
    // Queue rows come before messages: 2 drafts and 5 shown messages give 7 rows, of which 0 and 1
    // are the drafts.
    const qsizetype count = _games.size() + _drafts.size() + _shownAt.size();
    _list->setRows(int(count), [this](int index) { return rowAt(index); });
}

// The number counts messages only: callers take off the queue rows first and check the bound,
// because at() does not accept a position outside the list.
const MailMessage& MailListPanel::message(qsizetype shown) const
{
    return _source.at(_shownAt.at(shown));
}

// With 2 drafts, index 3 leads to message 1. An index past the end gives an empty row rather than
// an invalid access.
MailListRow MailListPanel::rowAt(int index) const
{
    if (_st._box == MailBoxKind::finished)
        return index < _games.size() ? finishedRow(_st, _games.at(index)) : MailListRow();
    if (index < _drafts.size())
        return draftRow(_st, _drafts.at(index));
    index -= int(_drafts.size());
    return index < _shownAt.size() ? messageRow(_st, message(index), _waiting) : MailListRow();
}

void MailListPanel::tapped(int row)
{
    if (_st._box == MailBoxKind::finished) {
        if (row < _games.size())
            _st._selectFin(_games.at(row).gameId);
        return;
    }
    if (row < _drafts.size()) {
        const auto draft = _drafts.at(row);  // a copy, as the list is let go on the refresh
        return _st._selectDraft(draft);
    }
    if (row - _drafts.size() < _shownAt.size())
        // A copy: the refresh it starts lets go of the list.
        (void)_st._selectRow(MailMessage(message(row - _drafts.size())));
}

void MailListPanel::doubleTapped(int row)
{
    if (_st._box == MailBoxKind::finished)
        return;
    // A queue row never goes to the trash box.
    if (row >= _drafts.size() && row - _drafts.size() < _shownAt.size())
        (void)_st._trashDouble(MailMessage(message(row - _drafts.size())));
}

MailLeftButtons::MailLeftButtons(MailRoomState& st, Actions actions, QWidget* parent)
    : QWidget(parent), _st(st), _actions(std::move(actions))
{
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    // Set once and kept: refresh() casts layout() to QVBoxLayout without a check and fills this
    // same column again.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(4);
}

void MailLeftButtons::refresh()
{
    using mail_room_panels::roomButton;
    // What the buttons show, in order: they are made anew only when it changed.
    struct LeftButton {
        QString label;
        quint32 colour;
        bool enabled;
        // May be empty; action() then disables the button and make() connects nothing.
        std::function<void()> run;
        QString name;
    };
    QList<LeftButton> first;
    for (const QString& kind : mailKinds()) {
        const int n = unprocessedKifuCountForTab(_st._inbox, kind);
        QString label = mailKindLabel(kind);
        if (n >= 1)
            label += u'(' + QString::number(n) + u')';
        first.append({label, _st._kindTab == kind ? kTabOn : kTabOff, _st._allowed.contains(kind),
                      [this, kind] { _st._switchKind(kind); }, QStringLiteral("kind_") + kind});
    }
    const QList<std::pair<QString, MailBoxKind>> boxes{{QStringLiteral("受信箱"), MailBoxKind::inbox},
                                                       {QStringLiteral("送信箱"), MailBoxKind::sent},
                                                       {QStringLiteral("完了箱"), MailBoxKind::finished}};
    for (const auto& [label, box] : boxes)
        first.append({label, _st._box == box ? kTabOn : kTabOff, true, [this, box] { _st._switchBox(box); }, {}});
    first.append({_st._panelsHidden ? QStringLiteral("↑") : QStringLiteral("↓"), kTabOff, true,
                  [this] { _st._togglePanels(); }, {}});
    QList<LeftButton> second;
    const auto action = [&](const QString& label, quint32 colour, bool enabled, const std::function<void()>& run) {
        second.append({label, colour, enabled && bool(run), run, {}});
    };
    const bool canReply = _st._selected() && _st._box != MailBoxKind::sent && _st._box != MailBoxKind::trash;
    action(QStringLiteral("操作説明"), kTabOn, true, _actions.showHelp);
    action(QStringLiteral("返信"), kTabOn, canReply, _actions.reply);
    action(QStringLiteral("対局申込"), kTabOn, !seekKindCandidates(_st._allowed).isEmpty(), _actions.applyForGame);
    // _applyCount decides whether the button is there at all, while its label shows
    // _applyRemaining.
    if (_st._applyCount > 0)
        action(QStringLiteral("対局待 ") + QString::number(_st._applyRemaining), kTabOff, true, _actions.seekStatus);
    // One received designation is enough to turn the label to the confirming one; both labels run
    // the same action, which is off during a send.
    action(_st._desReceived < 1 ? QStringLiteral("指定対局") : QStringLiteral("指定確認"), kTabOn,
           !_st._sending && designateAvailable(_st._allowed), _actions.designate);
    // Limits the 64-bit number before it is narrowed to int: a negative count becomes 0 and
    // anything above a million becomes a million.
    const auto two = [](qint64 n) { return KifuNaming::_2(int(std::clamp<qint64>(n, 0, 1'000'000))); };
    const QString applied = QStringLiteral("申込み ") + two(_st._desApplied);
    const QString received = QStringLiteral("被申込 ") + two(_st._desReceived);

    // A fingerprint of what can be seen: ground colour, both counters, and per button its label,
    // colour and state, for example 受信箱|#16325c+. A new visible property has to go in here too, or
    // a change of it would not reach the screen. Callbacks are left out, so the kept buttons go on
    // running the ones they were made with.
    QStringList shown{hex(_st._rc().buttonBar), applied, received};
    for (const QList<LeftButton>* row : {&first, &second})
        for (const LeftButton& b : *row)
            shown << b.label + u'|' + hex(b.colour) + (b.enabled ? u'+' : u'-');
    if (shown == _shown)
        return;
    _shown = shown;

    // The buttons are made anew; the old ones go later, as a press of one of them may be
    // what led here.
    auto* column = static_cast<QVBoxLayout*>(layout());
    kvRetire(column);
    mail_room_panels::barGround(this, _st._rc().buttonBar);

    // Each row joins the column before it takes its buttons, so they show at once.
    auto* firstRow = new KvFlowLayout(nullptr, 4);
    column->addLayout(firstRow);
    const auto make = [this](const LeftButton& b) {
        QPushButton* button = roomButton(b.label, b.colour, b.enabled, this);
        if (!b.name.isEmpty())
            button->setObjectName(b.name);
        if (b.run)
            connect(button, &QPushButton::clicked, this, b.run);
        return button;
    };
    for (qsizetype i = 0; i < first.size(); ++i) {
        // The kinds were appended first, one button each, so this index is where the box buttons
        // start and the separator belongs.
        if (i == mailKinds().size()) {
            auto* separator = new QFrame(this);
            separator->setFixedSize(2, 24);
            separator->setStyleSheet(QStringLiteral("background:#80ffffff;"));
            firstRow->addWidget(separator);
        }
        firstRow->addWidget(make(first.at(i)));
    }
    auto* secondRow = new KvFlowLayout(nullptr, 4);
    column->addLayout(secondRow);
    for (const LeftButton& b : second)
        secondRow->addWidget(make(b));
    secondRow->addWidget(smallText(this, applied, 12, true, 0xFF1565C0));
    secondRow->addWidget(smallText(this, received, 12, true, kRed));
    // Shown now rather than at the layout's next turn, so one update paints them.
    if (isVisible())
        for (const KvFlowLayout* row : {firstRow, secondRow})
            for (int i = 0; i < row->count(); ++i)
                row->itemAt(i)->widget()->show();
}

MailStatsPanel::MailStatsPanel(MailRoomState& st, QWidget* parent) : QWidget(parent), _st(st)
{
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("MailStatsPanel{background:white;}"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // Nine headings make nine value labels in _values, and refresh() fills them by position, so a
    // heading added here needs a value at the same place there.
    const QStringList heads = QStringLiteral("公開名/段級位/階級/勝/敗/持碁/総勝/総敗/総持碁").split(u'/');
    for (int c = 0; c < heads.size(); ++c) {
        QLabel* head = smallText(this, heads.at(c), 10, true);
        head->setAlignment(Qt::AlignCenter);
        head->setStyleSheet(QStringLiteral("background:#e0e0e0;border-bottom:1px solid #bdbdbd;padding:3px;"));
        grid->addWidget(head, 0, c);
        QLabel* value = smallText(this, QString(), 10.5, c == 0);
        value->setAlignment(Qt::AlignCenter);
        value->setContentsMargins(2, 4, 2, 4);
        grid->addWidget(value, 1, c);
        grid->setColumnStretch(c, c == 0 ? 2 : 1);
        _values << value;
    }
}

void MailStatsPanel::refresh()
{
    QString rank;
    if (const MailProfile* const profile = _st._profileOf(_st._me))
        rank = profile->rankLabel;
    // The rank comes from the held profile, then from the member the client knows, and at last a
    // dash; an empty rank counts as missing at each stage.
    if (rank.isEmpty() && _st._client && _st._client->member())
        rank = _st._client->member()->rankLabel;
    if (rank.isEmpty())
        rank = QStringLiteral("－");
    // The first three numbers are read by position, so the list must hold at least three: wins,
    // losses and drawn games for the kind tab in view.
    const QList<int> counts = mailStatsForTab(_st._finished, _st._kindTab, _st._me);
    const QStringList values{_st._me,
                             rank,
                             mail_room_panels::pf(_st, _st._me, 1),
                             QString::number(counts.at(0)),
                             QString::number(counts.at(1)),
                             QString::number(counts.at(2)),
                             QStringLiteral("－"),
                             QStringLiteral("－"),
                             QStringLiteral("－")};
    for (qsizetype i = 0; i < _values.size(); ++i)
        _values.at(i)->setText(values.at(i));
}
