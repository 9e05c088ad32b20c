/*
 * Shows one game as the server gives it, on widgets that are built once and then only refilled.
 * The constructor lays out the page with a 9 by 9 board of zeros and a loading text. onStart asks
 * the client for the snapshot, and only an accepted one leads to the request for the rank labels.
 * Every outcome is first stored in the fields and then painted by _render, which finds the value
 * labels through the keys in _values, so the keys made while building and those made while
 * painting have to agree.
 */
#include "ui/mail/mail_anticipation_screen.h"

#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_anticipation_rows.h"
#include "ui/frame/kv_app_bar.h"
#include "ui/frame/kv_elided_label.h"
#include "ui/mail/mail_plain_board.h"
#include "util/text/net_error_text_322.h"

#include <QColor>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kViewerSidePanelWidth = 200;
constexpr int kViewerStoneMark = 14;
// Also a marker: _applySnapshot compares the message with this text to tell whether the page is
// still waiting.
const QString kViewerLoading = u"読み込み中…"_s;

// A round stone of the colour: black, or white with a dark outline.
class MailViewerStone : public QWidget {
public:
    MailViewerStone(int colour, QWidget* parent) : QWidget(parent), _colour(colour)
    {
        setFixedSize(kViewerStoneMark, kViewerStoneMark);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x33, 0x33, 0x33), 1.2));
        p.setBrush(_colour == 1 ? QColor(Qt::black) : QColor(Qt::white));
        // The inset of 1 leaves a circle 12 wide in the widget of 14; half of the 1.2 pen, 0.6,
        // lies outside that circle and still fits, so the outline is not cut off.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    int _colour;
};

QFrame* viewerBox(QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(u"viewerBox"_s);
    // The rule names the box by its object name; without that the border and background would pass
    // on to the labels inside it.
    box->setStyleSheet(u"#viewerBox { background: white; border: 1px solid #C8C8C8; border-radius: 4px; }"_s);
    return box;
}

}  // namespace

MailAnticipationScreen::MailAnticipationScreen(MailAnticipationArgs args) : _args(std::move(args))
{
    // 81 zeros for the default size 9, so the first _render has a board that fits its size.
    _board = QList<int>(_boardSize * _boardSize, 0);
    _message = kViewerLoading;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new KvAppBar(u"棋譜再現"_s, this);
    connect(bar->addTextAction(u"戻る"_s), &QToolButton::clicked, this, [this] { leaveNavigator(); });
    column->addWidget(bar);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(8, 8, 8, 4);
    _boardArea = new MailPlainBoard(this);
    body->addWidget(_boardArea, 1);
    body->addWidget(_sidePanel());
    column->addLayout(body, 1);

    _messageLine = new QLabel(this);
    _messageLine->setObjectName(u"message"_s);
    _messageLine->setWordWrap(true);
    _messageLine->setContentsMargins(10, 2, 10, 8);
    _messageLine->setStyleSheet(u"color: #D32F2F; font-weight: bold;"_s);
    column->addWidget(_messageLine);
    // Comes last because _render writes to the board, the status and the message line without
    // testing the pointers, and _sidePanel and the lines above have only now made them all.
    _render();
}

void MailAnticipationScreen::onStart()
{
    _refresh();
}

// Two requests in a row: the snapshot, then the ranks. A failure of the first ends in a message;
// the second has no failure branch here, so without an answer the page stays as the snapshot left
// it, with empty rank labels.
void MailAnticipationScreen::_refresh()
{
    if (!_args.client) {
        _fail(net_error_text_322::kvPrefixed(u"同期失敗："_s, Failure::transport(u"no client"_s)));
        return;
    }
    _args.client->snapshot(_args.gameId, _args.colour)
        .onDone(this, [this](const Outcome<MailSnapshot>& got) {
            // An answer that comes while the page is not shown is dropped before anything is
            // stored or painted. The second answer needs the same test, since the page may go
            // between the two.
            if (!isShown())
                return;
            if (!got.ok()) {
                _fail(net_error_text_322::kvPrefixed(u"同期失敗："_s, got.failure()));
                return;
            }
            // A board the viewer cannot draw is as good as no answer: nothing from the
            // server indexes a board unchecked.
            if (!_applySnapshot(got.value())) {
                _fail(net_error_text_322::kvPrefixed(u"同期失敗："_s,
                                                     Failure::decode(u"a board the viewer cannot draw"_s)));
                return;
            }
            // The snapshot is already on the screen at this point, so slow ranks do not hold up
            // the board.
            _args.client->gameRankLabels(_args.gameId).then(this, [this](const QMap<int, QString>& labels) {
                if (!isShown())
                    return;
                _rankLabels = labels;
                _render();
            });
        });
}

bool MailAnticipationScreen::_applySnapshot(const MailSnapshot& snapshot)
{
    if (!mail_anticipation_rows::_drawable(snapshot))
        return false;
    // Nothing is written before the check above, so a refused snapshot leaves the earlier picture
    // whole. Size and board change together, because _render hands both to the board as a pair.
    _snapshot = snapshot;
    _boardSize = snapshot.size;
    _board = snapshot.board;
    // Only the loading text is cleared; a message put there by _fail stays.
    if (_message == kViewerLoading)
        _message.clear();
    _render();
    return true;
}

void MailAnticipationScreen::_fail(const QString& message)
{
    _message = message;
    _render();
}

// A colour other than the member's own gives the opponent's name.
QString MailAnticipationScreen::_nameOf(int colour) const
{
    return colour == _args.colour ? _args.ownName : _args.opponentName;
}

QWidget* MailAnticipationScreen::_sidePanel()
{
    auto* scroll = new QScrollArea(this);
    scroll->setFixedWidth(kViewerSidePanelWidth);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* panel = new QWidget(scroll);
    panel->setStyleSheet(u"QLabel { font-size: 12px; }"_s);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(4, 0, 6, 0);
    column->setSpacing(6);
    // The opponent's box stands above the member's own: seat 1 gives the boxes 2 and 1, seat 2
    // gives 1 and 2. Even a seat that is neither gives one box for each colour, so _render finds
    // labels for both.
    const int opponent = _args.colour == 1 ? 2 : 1;
    column->addWidget(_gameInfoBox());
    column->addWidget(_playerBox(opponent));
    column->addWidget(_playerBox(opponent == 1 ? 2 : 1));
    _status = new QLabel(panel);
    _status->setObjectName(u"status"_s);
    _status->setWordWrap(true);
    column->addWidget(_status);
    auto* finish = new QPushButton(u"終了"_s, panel);
    connect(finish, &QPushButton::clicked, this, [this] { leaveNavigator(); });
    column->addWidget(finish);
    column->addStretch(1);
    // The panel is handed over with its layout filled; a layout added after this call would leave
    // it unseen.
    scroll->setWidget(panel);
    return scroll;
}

QWidget* MailAnticipationScreen::_gameInfoBox()
{
    QFrame* box = viewerBox(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(6, 6, 6, 6);
    auto* logo = new QLabel(u"コルヴァン"_s, box);  // the service's plate
    logo->setAlignment(Qt::AlignCenter);
    logo->setStyleSheet(u"background: #2E75B6; color: white; font-weight: bold; padding: 4px; border-radius: 3px;"_s);
    column->addWidget(logo);
    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(6);
    rows->setVerticalSpacing(2);
    int r = 0;
    // Called without a snapshot, the rows serve here for their labels alone; _render puts the
    // values in. A row whose label appears only with a snapshot would get no widget and would not
    // be shown.
    for (const MailViewRow& row : mail_anticipation_rows::_gameInfoRows(std::nullopt)) {
        auto* label = new QLabel(row.label, box);
        label->setStyleSheet(u"color: #757575;"_s);
        auto* value = new QLabel(box);
        value->setObjectName(u"info:"_s + row.label);
        rows->addWidget(label, r, 0);
        // The row number goes up only with the second cell, so label and value share a line.
        rows->addWidget(value, r++, 1);
        _values.insert(u"info:"_s + row.label, value);
    }
    column->addLayout(rows);
    return box;
}

QWidget* MailAnticipationScreen::_playerBox(int colour)
{
    QFrame* box = viewerBox(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(6, 6, 6, 6);
    auto* header = new QHBoxLayout;
    header->addWidget(new MailViewerStone(colour, box));
    // Set once from the arguments; _render does not touch the names.
    auto* name = new KvElidedLabel(_nameOf(colour), box);
    name->setObjectName(QString::number(colour) + u":name"_s);
    name->setStyleSheet(u"font-weight: bold;"_s);
    header->addWidget(name, 1);
    column->addLayout(header);
    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(6);
    rows->setVerticalSpacing(2);
    int r = 0;
    for (const MailViewRow& row : mail_anticipation_rows::_playerRows(std::nullopt, colour, {})) {
        auto* label = new QLabel(row.label, box);
        label->setStyleSheet(u"color: #757575;"_s);
        auto* value = new QLabel(box);
        // The colour in front keeps the two players' equal row labels apart: each label has one
        // key that starts with "1:" and one with "2:".
        const QString key = QString::number(colour) + u':' + row.label;
        value->setObjectName(key);
        rows->addWidget(label, r, 0);
        rows->addWidget(value, r++, 1);
        _values.insert(key, value);
    }
    column->addLayout(rows);
    return box;
}

// Repaints everything from the fields, whichever of them changed. It copes with an empty
// _snapshot, which is the state before the first answer and after a failed one.
void MailAnticipationScreen::_render()
{
    // A row with no label under its key is passed over without a word, so a mismatch of keys shows
    // as an empty value.
    const auto fill = [this](const QString& prefix, const QList<MailViewRow>& rows) {
        for (const MailViewRow& row : rows)
            if (QLabel* value = _values.value(prefix + row.label))
                value->setText(row.value);
    };
    fill(u"info:"_s, mail_anticipation_rows::_gameInfoRows(_snapshot));
    for (int colour : {1, 2})
        fill(QString::number(colour) + u':', mail_anticipation_rows::_playerRows(_snapshot, colour,
                                                                               _rankLabels.value(colour)));
    _status->setText(mail_anticipation_rows::_statusText(_snapshot));
    _messageLine->setText(_message);
    _boardArea->setPosition(_boardSize, _board);
}
