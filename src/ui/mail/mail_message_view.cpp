/*
 * Shows one text at a time, either the selected draft of the queue or the text the room state
 * gives, as coloured plain runs. refresh() takes a draft first and asks the state for its text
 * only when there is none; the same choice decides whether the report and take-back buttons show.
 * Both paths end in showRuns(), which leaves the view alone when nothing has changed. The buttons
 * only call out: one to the given callback, the other to the room state.
 */
#include "ui/mail/mail_message_view.h"

#include "messages/mail_conds_text.h"
#include "net/mail/mail_room_state.h"
#include "net/mail/mail_send_queue.h"
#include "ui/dialogs/report_dialog_314.h"
#include "ui/mail/mail_room_panels.h"
#include "util/rooms/korvane_rooms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The runs as plain text, each in its own colour: nothing a sender writes is read as markup.
void showRuns(QTextEdit* view, const QList<mail_room_screen::CondsSpan>& runs, qreal size)
{
    // Unchanged text keeps its scroll place across the refreshes.
    const QVariant key = QVariant::fromValue(QStringList{QString::number(size)} + [&] {
        // The key is the size followed by text and colour of each run, so a change of font size
        // alone also redraws. One uncoloured run "abc" at size 12 gives "12", "abc", "0".
        QStringList parts;
        for (const auto& run : runs)
            parts << run.text << QString::number(run.colour.value_or(0), 16);
        return parts;
    }());
    // On the first call the property is not set, so the key differs and the text is drawn.
    if (view->property("kvShown") == key)
        return;
    view->setProperty("kvShown", key);
    view->clear();
    QTextCursor cursor(view->document());
    QTextCharFormat base;
    base.setForeground(Qt::black);
    base.setFontPointSize(size * 0.75);
    for (const mail_room_screen::CondsSpan& run : runs) {
        QTextCharFormat format = base;
        // A run without a colour keeps the black of the base format.
        if (run.colour)
            format.setForeground(QColor::fromRgba(*run.colour));
        cursor.insertText(run.text, format);
    }
    // Inserted text would otherwise leave new content without a fixed starting place; a new text
    // is read from its top.
    view->moveCursor(QTextCursor::Start);
}

}  // namespace

MailMessageView::MailMessageView(MailRoomState& st, std::function<void()> reportMail, QWidget* parent)
    : QWidget(parent), _st(st)
{
    mail_room_panels::whiteCard(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // headerStrip() fills this in with the strip's layout, which then takes the report button.
    QHBoxLayout* bar = nullptr;
    _header = mail_room_panels::headerStrip(u"メッセージ表示"_s, _st._rc().header, bar, this);
    _report = new KvReportButton(std::move(reportMail), 17, _header);
    bar->addWidget(_report);
    column->addWidget(_header);

    auto* takeBackRow = new QHBoxLayout;
    takeBackRow->setContentsMargins(0, 0, 4, 0);
    takeBackRow->addStretch(1);
    _takeBack = new QPushButton(u"取消"_s, this);
    _takeBack->setFlat(true);
    _takeBack->setCursor(Qt::PointingHandCursor);
    connect(_takeBack, &QPushButton::clicked, this, [this] { _st._takeBack(); });
    takeBackRow->addWidget(_takeBack);
    column->addLayout(takeBackRow);

    _text = new QTextEdit(this);
    _text->setReadOnly(true);
    _text->setAcceptRichText(false);
    _text->setUndoRedoEnabled(false);
    _text->setFrameShape(QFrame::NoFrame);
    _text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(_text, 1);
}

void MailMessageView::refresh()
{
    mail_room_panels::paintStrip(_header, _st._rc().header);
    const MailQueueItem draft = _st._curDraft();
    // A draft is the member's own unsent item, so it is not reportable whichever box is open.
    const bool reportable = !draft && (_st._box == MailBoxKind::inbox || _st._box == MailBoxKind::trash);
    _report->setVisible(reportable);
    // A draft can be taken back unless it is a move with its endgame flag set. For a draft of
    // another kind get_if gives null, and the button shows.
    const auto* move = draft ? std::get_if<MailMoveDraft>(draft.get()) : nullptr;
    _takeBack->setVisible(draft && !(move && move->endgame));
    if (draft)
        return showRuns(_text, mail_room_screen::msgViewSpans(mail_room_screen::draftViewText(*draft), false),
                        _st._fontSize);
    const auto [text, styled] = _st._msgViewText();
    showRuns(_text, mail_room_screen::msgViewSpans(text, styled), _st._fontSize);
}
