/*
 * Keeps the two text fields in step with the title and body in the room's state. Typing goes from
 * the fields to the state; refresh goes the other way, and _syncing keeps its writes from
 * returning as edits. The panel listens to no signal of the state, so refresh has to be called
 * after a change there, and also once after construction to fill the fields and the note lines.
 */
#include "ui/mail/mail_compose_panel.h"

#include "net/mail/mail_room_state.h"
#include "net/mail/mail_send_queue.h"
#include "ui/frame/kv_elided_label.h"
#include "ui/mail/mail_room_panels.h"
#include "util/rooms/korvane_rooms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 kComposeButton = 0xFF16325C;

// Sizes are multiplied by 0.75 to get points: 12 becomes 9 points and 10.5 becomes 7.875.
void composeFont(QWidget* widget, qreal size, QFont::Weight weight = QFont::Normal)
{
    QFont f = widget->font();
    f.setPointSizeF(size * 0.75);
    f.setWeight(weight);
    widget->setFont(f);
}

}  // namespace

MailComposePanel::MailComposePanel(MailRoomState& st, QWidget* parent) : QWidget(parent), _st(st)
{
    mail_room_panels::whiteCard(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(4);
    QHBoxLayout* strip = nullptr;
    _header = mail_room_panels::headerStrip(u"メッセージ作成"_s, _st._rc().header, strip, this);
    column->addWidget(_header);

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(6, 0, 6, 0);
    auto* titleLabel = new QLabel(u"標題"_s, this);
    titleLabel->setFixedWidth(44);
    composeFont(titleLabel, 12, QFont::Bold);
    titleRow->addWidget(titleLabel);
    _titleField = new QLineEdit(this);
    // The stretches 7 and 3 give the field about seven tenths of the width left beside the label.
    titleRow->addWidget(_titleField, 7);
    titleRow->addStretch(3);
    column->addLayout(titleRow);

    _bodyField = new QPlainTextEdit(this);
    column->addWidget(_bodyField, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(6, 0, 6, 0);
    QPushButton* save = mail_room_panels::roomButton(u"保存"_s, kComposeButton, true, this);
    connect(save, &QPushButton::clicked, this, [this] { _st._saveCompose(); });
    bottom->addWidget(save);
    QPushButton* erase = mail_room_panels::roomButton(u"消去"_s, kComposeButton, true, this);
    connect(erase, &QPushButton::clicked, this, [this] { _st._eraseCompose(); });
    bottom->addWidget(erase);
    auto* notes = new QVBoxLayout;
    notes->setSpacing(0);
    _to = new KvElidedLabel({}, this);
    _note = new KvElidedLabel({}, this);
    composeFont(_note, 10.5);
    _note->setStyleSheet(u"color:#757575;"_s);
    notes->addWidget(_to);
    notes->addWidget(_note);
    bottom->addLayout(notes, 1);
    column->addLayout(bottom);

    // textChanged also fires when refresh sets the text, hence the test of _syncing.
    connect(_titleField, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!_syncing)
            _st.setComposeTitle(text);
    });
    connect(_bodyField, &QPlainTextEdit::textChanged, this, [this] {
        if (!_syncing)
            _st.setComposeBody(_bodyField->toPlainText());
    });
    // A cursor move asks too: the save then finds nothing changed and sends nothing.
    connect(_titleField, &QLineEdit::cursorPositionChanged, this, [this] {
        if (!_syncing)
            _st.composeTouched();
    });
    connect(_bodyField, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (!_syncing)
            _st.composeTouched();
    });
}

void MailComposePanel::refresh()
{
    mail_room_panels::paintStrip(_header, _st._rc().header);
    // The fields send their signals during the calls below, so the flag has to stay up until both
    // are set.
    _syncing = true;
    // Equal text is not set again: that would move the cursor and, in the body, drop the undo
    // history while somebody is typing.
    if (_titleField->text() != _st._title)
        _titleField->setText(_st._title);
    if (_bodyField->toPlainText() != _st._body)
        _bodyField->setPlainText(_st._body);
    _syncing = false;
    // The title's font stands for both fields, which are always set together here.
    if (_titleField->font().pointSizeF() != _st._fontSize * 0.75) {
        composeFont(_titleField, _st._fontSize);
        composeFont(_bodyField, _st._fontSize);
    }
    const QString to = _st._composeTo();
    const QStringList lines = mail_room_screen::composeNoteLines(to, _st._composeGameId());
    // Both lines are taken by index, so composeNoteLines has to give at least two, also for an
    // empty recipient.
    _to->setText(lines.at(0));
    _note->setText(lines.at(1));
    composeFont(_to, 12, to.isEmpty() ? QFont::Normal : QFont::DemiBold);
    mail_room_panels::restyle(_to, to.isEmpty() ? u"color:#9e9e9e;"_s : u"color:black;"_s);
}

// The move happens under _syncing, so it does not count as a touch and asks for no save by itself.
void MailComposePanel::cursorToBodyEnd()
{
    _syncing = true;
    _bodyField->moveCursor(QTextCursor::End);
    _syncing = false;
}
