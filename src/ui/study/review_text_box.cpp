/*
 * Builds the text tools, the feed and the entry field, and connects them to the ReviewScreenState
 * held by reference. Handlers pass choices and typed text to the state, and render() sets the
 * widgets from it. Reporting and posting start here too, each handing over to a dialog; a report's
 * result returns later through a future.
 */
#include "ui/study/review_text_box.h"

#include "net/community/web_goban_client.h"
#include "ui/dialogs/community_post_285.h"
#include "ui/dialogs/report_dialog_314.h"
#include "ui/study/kt_button.h"
#include "ui/study/kt_line_list.h"
#include "ui/study/review_screen_state.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace {

constexpr QRgb kFeedGround = 0xFF263238;
constexpr QRgb kFeedText = 0xFF9FD3E8;
constexpr QRgb kTextToolRed = 0xFF8B1A1A;
constexpr int kReportHeight = 24;
const QString kMenuOnlyHint = u"自由会員の方は、メニューで作る文だけを投稿できます。"_s;

}  // namespace

ReviewTextBox::ReviewTextBox(ReviewScreenState& state, std::function<void()> redraw, QWidget* parent)
    : QWidget(parent), _state(state), _redraw(std::move(redraw))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(_textTools());

    _feed = new KtLineList({QColor::fromRgba(kFeedText), true, 12}, [this](int i, const QString& line) {
        _state._toggleFeedPick(i, line);
    }, this);
    QScrollArea* feedView = _feed->view();
    feedView->setFixedHeight(kFeedHeight);
    feedView->setStyleSheet(u"QScrollArea { background: %1; border-radius: 4px; }"_s.arg(QColor::fromRgba(kFeedGround).name()));
    feedView->viewport()->setStyleSheet(u"background: %1;"_s.arg(QColor::fromRgba(kFeedGround).name()));
    column->addWidget(feedView);

    _composer = new QLineEdit(this);
    QFont f = _composer->font();
    f.setPointSize(12);
    _composer->setFont(f);
    _composer->setStyleSheet(u"QLineEdit { border: 1px solid #78909C; border-radius: 4px; padding: 4px; }"_s);
    // textEdited fires for the user's typing only, so the setText in render() does not come back
    // here.
    connect(_composer, &QLineEdit::textEdited, this, [this](const QString& text) { _state._composer = text; });
    connect(_composer, &QLineEdit::returnPressed, this, [this] { _state._submitComposer(_composer->text()); });
    column->addWidget(_composer);
}

QWidget* ReviewTextBox::_textTools()
{
    auto* box = new QWidget(this);
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    // Decided once: without a study URL no report button is made and _report stays null, which
    // render() has to check.
    const bool online = bool(_state.args().kentouUrl);

    auto* first = new QHBoxLayout;
    _mode = new QComboBox(box);
    _mode->addItems({u"自動投稿"_s, u"文章確認"_s, u"主語自動"_s, u"手動作成"_s});
    // activated is sent for a choice by the user, not for the setCurrentIndex in render(), so
    // rendering cannot trigger a redraw.
    connect(_mode, &QComboBox::activated, this, [this](int index) {
        _state._txtMode = std::max(0, index);
        _redraw();
    });
    first->addWidget(_mode);
    first->addStretch();
    // The section is worked out at the click, so it follows the selection of that moment.
    first->addWidget(ktButton(u"述語"_s, KtButton::kGeneral, [this] { _state._openPredMenu(_state._sectionForSel()); }, box));
    // Starts without an action; render() gives it one or takes it away.
    _web = ktButton(u"転送"_s, KtButton::kRight, nullptr, box);
    first->addWidget(_web);
    lines->addLayout(first);

    auto* second = new QHBoxLayout;
    for (const QString& kind : {u"賛成"_s, u"?"_s, u"反対"_s})
        second->addWidget(ktButton(kind, kTextToolRed, [this, kind] { _state._openStanceMenu(kind); }, box));
    second->addStretch();
    if (online) {
        _report = new KvReportButton([this] { reportKentou(); }, kReportHeight, box);
        second->addWidget(_report);
        second->addSpacing(8);
    }
    _kaiwa = new QCheckBox(u"会話"_s, box);
    connect(_kaiwa, &QCheckBox::clicked, this, [this](bool on) {
        _state._toKaiwa = on;
        _redraw();
    });
    second->addWidget(_kaiwa);
    lines->addLayout(second);
    return box;
}

void ReviewTextBox::render()
{
    const ReviewScreenState& s = _state;
    const bool menuOnly = s._menuOnly();
    // Shows the mode in effect, which can differ from the stored choice in _txtMode.
    _mode->setCurrentIndex(s._txtModeEff());
    _mode->setEnabled(!menuOnly);
    const bool web = !s.args().diagramPage && s.args().webPostAllowed;
    // The cast is needed because a lambda and nullptr have no common type for the conditional.
    _web->setAction(web ? std::function<void()>([this] { webPost(); }) : nullptr);
    if (_report)
        _report->setEnabled(s._reportOn());
    // For someone who only watches, the box is ticked and locked while _toKaiwa keeps its own
    // value.
    _kaiwa->setChecked(s._toKaiwa || s._watchOnly);
    _kaiwa->setEnabled(!s._watchOnly);

    // A position without lines gives an empty list, which clears the feed of the position shown
    // before.
    const QStringList lines = s._feedLines.value(s._feedKey());
    QList<bool> picked;
    picked.reserve(lines.size());
    for (int i = 0; i < lines.size(); ++i)
        picked << s._feedPicked(i, lines[i]);
    _feed->setLines(lines, picked);

    _composer->setReadOnly(menuOnly);
    _composer->setPlaceholderText(menuOnly ? kMenuOnlyHint : QString());
    // Setting equal text would still move the cursor to the end and clear the undo history,
    // disturbing the user in the middle of typing.
    if (_composer->text() != s._composer)
        _composer->setText(s._composer);
}

// Asks the state what is picked and opens the report dialog for it; with nothing picked it only
// shows the prompt to pick first.
void ReviewTextBox::reportKentou()
{
    const std::optional<KtReportAsk> ask = _state._reportAsk();
    if (!ask) {
        report_dialog_314::kvReportPickFirst(this);
        return;
    }
    // Both picks are copied before the dialog opens. They may change while it is up, and
    // _reportDone must get those the report was made from.
    const std::optional<int> kaiwaPicked = _state._kaiwaPicked;
    const std::optional<KtFeedPick> feedPick = _state._feedPick;
    const ReviewScreenArgs& a = _state.args();
    // Becomes null if this box is destroyed before the answer arrives.
    QPointer<ReviewTextBox> self(this);
    report_dialog_314::showKvReportDialog(this, a.apiBase, ask->pick, ask->place, a.gid, a.loginToken)
        .then(this, [this, self, ask = *ask, kaiwaPicked, feedPick](const bool& sent) {
            // A report that was not sent leaves the state untouched.
            if (self && sent)
                _state._reportDone(ask, kaiwaPicked, feedPick);
        });
}

void ReviewTextBox::webPost()
{
    // Takes the position at the shown point of the sequence, so the post carries a board and not
    // the moves that led to it.
    const QList<int> board = _state._sess.boardAt(_state._seq());
    const QString kifu = web_goban_client::tavloKifuFromBoard(_state._sess.size, board);
    community_post_285::showCommunityPositionPost(this, u"検討図"_s, kifu, _state.args().apiBase, _state.args().loginToken);
}
