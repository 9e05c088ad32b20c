/*
 * Searches game records by kind, date, name and rank, and opens a chosen one in the replay page.
 * Requests go out through the lobby client and the answers come back as separate signals, so
 * _onLadder, _onResult, _onView and _onError each store what arrived and then call _render.
 * _render derives the visible state of the widgets from those fields, so code that changes a field
 * has to call it afterwards. A chosen row opens at once if it carries its record; otherwise the
 * record is fetched first, and _busy holds back further fetches until an answer or an error
 * arrives.
 */
#include "ui/record_search/kifu_search_screen.h"

#include "messages/search_msg.h"
#include "net/lobby/kifu_search_request.h"
#include "net/lobby/lobby_client.h"
#include "net/study/kentou_session.h"
#include "ui/frame/kv_app_bar.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/frame/kv_theme.h"
#include "ui/record_search/kifu_search_list.h"
#include "ui/replay/replay_screen.h"
#include "util/json/json.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kSearchNoticeMs = 4000;
// Rank numbers above any the ladder names are read as this.
constexpr qint64 kSearchRankMax = 1000;
const QString kSearchNoData = u"棋譜データがありません"_s;

QLabel* searchCaption(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A kind to search: a rounded chip, outlined while left out and filled with the
// program's colour while chosen, so that the choice reads at a glance.
QPushButton* searchChip(const QString& label)
{
    auto* chip = new QPushButton(label);
    chip->setCheckable(true);
    // darker(300) divides the brightness of the program's colour by three, so the label of a chip
    // left out stays readable on white. The plain colour fills both places of %2.
    chip->setStyleSheet(u"QPushButton { background: white; color: %1; border: 1px solid #9E9E9E;"
                        " border-radius: 12px; padding: 3px 12px; }"
                        " QPushButton:checked { background: %2; color: white; border-color: %2; font-weight: bold; }"_s
                            .arg(QColor::fromRgba(kv_theme::seedColour).darker(300).name(),
                                 QColor::fromRgba(kv_theme::seedColour).name()));
    return chip;
}

}  // namespace

KifuSearchScreen::KifuSearchScreen(LobbyClient* lobby, const QString& memberType, const QString& token,
                                   const QString& apiBase, bool mailMember)
    : _lobby(lobby),
      _memberType(memberType),
      _token(token),
      _apiBase(apiBase),
      _mailMember(mailMember),
      _kinds(kifu_search_screen::allKinds())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new KvAppBar(u"棋譜検索"_s);
    connect(bar->addTextAction(u"戻る"_s), &QToolButton::clicked, this, [this] { leaveNavigator(); });
    column->addWidget(bar);

    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(12, 8, 12, 8);
    inner->setSpacing(6);
    inner->addWidget(_form());
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    inner->addWidget(divider);
    _error = new QLabel;
    _error->setTextFormat(Qt::PlainText);
    _error->setWordWrap(true);
    _error->setStyleSheet(u"QLabel { color: #D32F2F; }"_s);
    inner->addWidget(_error);
    _count = new QLabel;
    _count->setTextFormat(Qt::PlainText);
    inner->addWidget(_count);
    column->addLayout(inner);

    _body = new QStackedWidget;
    _list = new KifuSearchList;
    connect(_list, &KifuSearchList::rowOpened, this, [this](int row) {
        // The row number is checked against the stored result, which _onResult replaces together
        // with the list's rows, so both have the same order.
        if (_result && row >= 0 && row < _result->results.size())
            _view(_result->results.at(row));
    });
    _empty = new QLabel(u"該当する棋譜がありません"_s);
    _empty->setAlignment(Qt::AlignCenter);
    _body->addWidget(_list);
    _body->addWidget(_empty);
    column->addWidget(_body, 1);
    // Comes last because it touches the button, the rank row, both labels, the stack and the list,
    // which all have to exist by then.
    _render();
}

KifuSearchScreen::~KifuSearchScreen() = default;

QWidget* KifuSearchScreen::_form()
{
    auto* form = new QWidget;
    auto* rows = new QVBoxLayout(form);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);

    auto* kinds = new QHBoxLayout;
    kinds->addWidget(searchCaption(u"検索対象"_s));
    for (const QString& kind : kifu_search_screen::allKinds()) {
        QPushButton* chip = searchChip(kifu_search_screen::kindLabel(kind));
        // Checked before the signal is connected: otherwise setKindChosen would run here and call
        // _render while most of the widgets are not yet made. The chips match _kinds, which starts
        // with all kinds.
        chip->setChecked(true);
        connect(chip, &QPushButton::toggled, this, [this, kind](bool on) { setKindChosen(kind, on); });
        _chips.append(chip);
        kinds->addWidget(chip);
    }
    kinds->addStretch(1);
    rows->addLayout(kinds);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    // Each field takes two grid rows, the caption above its edit: row 1 of the form lies in grid
    // rows 2 and 3. The pointer is passed by reference so that the member itself is set.
    const auto field = [&](QLineEdit*& ctl, const QString& label, int row, int col) {
        ctl = new QLineEdit;
        grid->addWidget(searchCaption(label), row * 2, col);
        grid->addWidget(ctl, row * 2 + 1, col);
    };
    field(_startCtl, u"開始（YYYY-MM-DD）"_s, 0, 0);
    field(_endCtl, u"終了（YYYY-MM-DD）"_s, 0, 1);
    field(_name1Ctl, u"公開名：第1指定"_s, 1, 0);
    field(_name2Ctl, u"公開名：第2指定（対戦相手）"_s, 1, 1);
    rows->addLayout(grid);

    rows->addWidget(_rankRow());

    _searchButton = new QPushButton(u"検索"_s);
    _searchButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(_searchButton, &QPushButton::clicked, this, [this] { _doSearch(); });
    rows->addWidget(_searchButton);
    return form;
}

QWidget* KifuSearchScreen::_rankRow()
{
    _ranks = new QWidget;
    auto* row = new QHBoxLayout(_ranks);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(searchCaption(u"段級階位"_s));
    // `_rankDropdown`: "指定なし" and then every rung.
    const auto dropdown = [this](const QString& label, std::optional<RankRung>& chosen) {
        auto* box = new QComboBox;
        box->setPlaceholderText(label + u"（"_s + u"指定なし"_s + u"）"_s);
        // The captured reference is to the member _upper or _lower, so it stays valid after this
        // function returns, as long as the page lives.
        connect(box, &QComboBox::activated, this, [this, &chosen](int index) {
            // Entry 0 is 指定なし, so the rungs are shifted by one: index 3 means _ladder.at(2), and
            // index 0 clears the choice.
            chosen = index >= 1 && index - 1 < _ladder.size() ? std::optional<RankRung>(_ladder.at(index - 1))
                                                              : std::nullopt;
        });
        return box;
    };
    _upperBox = dropdown(u"上位"_s, _upper);
    _lowerBox = dropdown(u"下位"_s, _lower);
    row->addWidget(_upperBox, 1);
    row->addWidget(searchCaption(u"〜"_s));
    row->addWidget(_lowerBox, 1);
    return _ranks;
}

QLineEdit* KifuSearchScreen::field(int which) const
{
    const QList<QLineEdit*> fields{_startCtl, _endCtl, _name1Ctl, _name2Ctl};
    // A number outside 0 to 3 gives a null pointer instead of failing.
    return fields.value(which);
}

// Serves both a click on a chip and a call from code. A kind is held at most once, and one chosen
// again goes to the end of _kinds.
void KifuSearchScreen::setKindChosen(const QString& kind, bool chosen)
{
    if (chosen && !_kinds.contains(kind))
        _kinds.append(kind);
    else if (!chosen)
        _kinds.removeAll(kind);
    // _form adds the chips in the order of allKinds, so a kind's position there is also its
    // chip's. An unknown kind gives -1, for which value() returns null, and no chip is touched.
    const qsizetype at = kifu_search_screen::allKinds().indexOf(kind);
    if (QPushButton* chip = _chips.value(at); chip && chip->isChecked() != chosen) {
        // Without the blocker setChecked would emit toggled and enter this function a second time.
        const QSignalBlocker quiet(chip);
        chip->setChecked(chosen);
    }
    _render();
}

void KifuSearchScreen::onStart()
{
    listen(_lobby, &LobbyClient::rankLadder, [this](const QList<RankRung>& ladder) { _onLadder(ladder); });
    listen(_lobby, &LobbyClient::kifuResults, [this](const KifuSearchResult& result) { _onResult(result); });
    listen(_lobby, &LobbyClient::kifuViewResults, [this](const KifuViewResult& result) { _onView(result); });
    listen(_lobby, &LobbyClient::errors, [this](const QString& text) { _onError(text); });
    // Asked for only after the listeners above are in place, so that the answer cannot arrive
    // unheard.
    _lobby->requestRankLadder();
}

void KifuSearchScreen::_onLadder(const QList<RankRung>& ladder)
{
    _ladder = ladder;
    // The chosen rungs belong to the old ladder. Refilling the boxes does not emit activated, so
    // the choices have to be cleared by hand or a search would still send them.
    _upper.reset();
    _lower.reset();
    for (QComboBox* box : {_upperBox, _lowerBox}) {
        box->clear();
        box->addItem(u"指定なし"_s);
        for (const RankRung& rung : std::as_const(_ladder))
            box->addItem(rung.label);
        // With no entry current, the box shows its placeholder, which tells 上位 from 下位 until the
        // member picks something.
        box->setCurrentIndex(-1);
    }
    _render();
}

void KifuSearchScreen::_doSearch()
{
    if (!isShown() || _kinds.isEmpty())
        return;
    // An old error goes away as the new search starts. _result stays, so the earlier list and its
    // count remain visible until the answer comes.
    _errorText.reset();
    kifu_search_screen::SearchForm form;
    form.kinds = _kinds;
    form.start = _startCtl->text();
    form.end = _endCtl->text();
    form.name1 = _name1Ctl->text();
    form.name2 = _name2Ctl->text();
    form.upper = _upper;
    form.lower = _lower;
    _lobby->kifuSearch(kifu_search_screen::searchParams(form, _memberType, _token, _mailMember));
    _render();
}

void KifuSearchScreen::_onResult(const KifuSearchResult& result)
{
    // Set for a refusal too; countText and _render tell the cases apart by _errorText and _result.
    _searched = true;
    if (result.ok) {
        _result = result;
        _errorText.reset();
        _list->setRows(result.results);
    } else {
        // The earlier list stays under the error.
        _errorText = result.error && !result.error->isEmpty() ? *result.error : u"検索できません"_s;
    }
    _render();
}

void KifuSearchScreen::_onError(const QString& text)
{
    _errorText = text;
    // An error does not say which request it belongs to, so a running fetch counts as ended.
    // Otherwise the list would stay greyed out and accept no clicks.
    _busy = false;
    _render();
}

void KifuSearchScreen::_view(const KifuEntry& row)
{
    if (!isShown())
        return;
    // Kept in members because the record may arrive later through _onView, which no longer knows
    // the row; _openReplay puts both into the header.
    _viewReason = row.resultReason;
    _viewByNoPlan = row.byNoPlan;
    if (!row.sgf.isEmpty()) {
        _openReplay(row.sgf, row);
        return;
    }
    if (!row.hasSgf) {
        kvShowSnack(this, kSearchNoData, kSearchNoticeMs);
        return;
    }
    if (_busy)
        return;
    _busy = true;
    // Empty strings are passed as no value at all, and the mail flag is either true or absent,
    // never false.
    _lobby->kifuView(row, _mailMember ? std::optional<bool>(true) : std::nullopt,
                     _memberType.isEmpty() ? std::nullopt : std::optional<QString>(_memberType),
                     _token.isEmpty() ? std::nullopt : std::optional<QString>(_token));
    _render();
}

void KifuSearchScreen::_onView(const KifuViewResult& result)
{
    // Cleared before the answer is examined, so the rows can be opened again even if the fetch
    // brought no record.
    _busy = false;
    _render();
    if (result.ok && result.entry && !result.entry->sgf.isEmpty()) {
        _openReplay(result.entry->sgf, *result.entry);
        return;
    }
    kvShowSnack(this, result.error && !result.error->isEmpty() ? *result.error : kSearchNoData, kSearchNoticeMs);
}

void KifuSearchScreen::_openReplay(const QString& sgf, const KifuEntry& entry)
{
    KvNavigator* nav = isShown() ? navigator() : nullptr;
    if (!nav)
        return;
    const SgfGame record = SgfReader::parse(sgf);
    ReplayScreenArgs a;
    a.header = kifu_search_screen::recordHeader(record, entry, _viewReason, _viewByNoPlan);
    a.myName = u"me"_s;
    a.title = a.header.roomLabel.value_or(QString());
    a.canTransfer = true;
    a.conds = entry.conds();
    a.blackRankLabel = entry.bRankLabel;
    a.whiteRankLabel = entry.wRankLabel;
    // Clamped while still 64 bits wide, then narrowed: 5000 becomes 1000 and -3 becomes 0, where
    // narrowing first could turn a huge number into an arbitrary rank.
    a.blackRank = int(std::clamp<qint64>(entry.bRank, 0, kSearchRankMax));
    a.whiteRank = int(std::clamp<qint64>(entry.wRank, 0, kSearchRankMax));
    a.eventTitle = a.header.eventTitle;
    a.apiBase = _apiBase;
    a.token = _token;
    a.whiteView = false;
    std::optional<KentouSession> study;
    // Only a non-empty object is tried as a study. If load yields none, the record is replayed
    // from its SGF below, like one without a study.
    if (entry.kentou && entry.kentou->is_object() && !entry.kentou->empty())
        study = KentouSession::load(*entry.kentou);
    if (study) {
        // The page owns the session and the replay gets a bare pointer. Each session has its own
        // allocation, so its address stays the same when _sessions grows.
        _sessions.push_back(std::make_unique<KentouSession>(std::move(*study)));
        KentouSession* session = _sessions.back().get();
        a.size = session->size;
        a.comments = session->comments;
        a.session = session;
    } else {
        const kifu_search_screen::KifuFigureView view =
            kifu_search_screen::kifuFigureView(record, entry.kind == u"終局案"_s);
        a.size = record.size;
        a.setupBoard = record.setupStones;
        a.moves = record.toReplayMoves();
        a.comments = view.comments;
        a.maMarks = view.ma;
        a.sqMarks = view.sq;
        a.aiRef = kifu_search_screen::recordAiRef(record, entry);
    }
    nav->push(new ReplayScreen(std::move(a)));
}

QString KifuSearchScreen::countText() const
{
    if (!_searched || _errorText || !_result)
        return {};
    // The number comes from the answer's own count, not from the number of rows received.
    return SearchMsg::resultCount(_result->count);
}

void KifuSearchScreen::_render()
{
    _searchButton->setEnabled(!_kinds.isEmpty());
    _ranks->setVisible(!_ladder.isEmpty());
    _error->setVisible(_errorText.has_value());
    _error->setText(_errorText.value_or(QString()));
    const QString count = countText();
    _count->setVisible(!count.isEmpty());
    _count->setText(count);
    // The notice needs a successful answer without rows. Before the first search, or under an
    // error, the list stays in place, even if it is blank.
    const bool empty = _searched && !_errorText && _result && _result->results.isEmpty();
    _body->setCurrentWidget(empty ? static_cast<QWidget*>(_empty) : _list);
    _list->setBusy(_busy);
}
