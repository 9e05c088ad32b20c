/*
 * Asks a yes or no question in a dialog with a text field and turns the answer into an optional
 * text. The dialog itself yields just a bool, so a shared string follows the field as it changes
 * and is read once the answer is in.
 */
#include "ui/study/review_refs_dialog.h"

#include "messages/refs_msg_346.h"
#include "ui/frame/kv_dialog.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRefsDialogWidth = 420;
constexpr int kCoverLinesShown = 4;

}  // namespace

Pending<std::optional<QString>> ktAskSendRefs(QWidget* context, int count)
{
    auto* dialog = new KvDialogOf<bool>(u"参考図を相手の方へ送る"_s, KvDialog::Outside::closes);
    dialog->setObjectName(u"refsSendDialog"_s);
    auto* content = new QWidget;
    content->setFixedWidth(kRefsDialogWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* body = new QLabel(RefsMsg346::confirmBody(count), content);
    body->setWordWrap(true);
    column->addWidget(body);
    column->addWidget(new QLabel(u"添え文（なくても結構です）"_s, content));
    auto* cover = new QPlainTextEdit(content);
    cover->setObjectName(u"refsCover"_s);
    cover->setTabChangesFocus(true);
    const QFontMetrics metrics(cover->font());
    // Room for the shown lines plus the frame and the document margin at top and bottom; without
    // these the last line would be clipped.
    cover->setFixedHeight(metrics.lineSpacing() * kCoverLinesShown + 2 * cover->frameWidth()
                          + int(cover->document()->documentMargin() * 2));
    // Held at its longest as it is typed or pasted.
    QObject::connect(cover, &QPlainTextEdit::textChanged, cover, [cover] {
        const QString text = cover->toPlainText();
        if (text.size() <= kRefsCoverMax)
            return;
        QTextCursor at = cover->textCursor();
        const int position = std::min(at.position(), kRefsCoverMax);
        // This emits textChanged again. The nested call finds the text within the limit and
        // returns, so it goes no deeper. It also resets the cursor, hence the position saved
        // above: after a paste ending at 2005 it is put at 2000.
        cover->setPlainText(text.left(kRefsCoverMax));
        at = cover->textCursor();
        at.setPosition(position);
        cover->setTextCursor(at);
    });
    column->addWidget(cover);
    dialog->setContent(content);
    dialog->setInitialFocus(cover);
    dialog->addButton(u"や　め　る"_s, false);
    dialog->addButton(u"送　る"_s, true, KvDialog::Button::filled);
    // The field goes with the dialog: its text is taken before the dialog closes.
    auto text = std::make_shared<QString>();
    // Connected after the limiting handler, so the copy taken here is the shortened text.
    QObject::connect(cover, &QPlainTextEdit::textChanged, cover, [cover, text] { *text = cover->toPlainText(); });
    // The lambda shares ownership of the string, which keeps it alive after the field is gone. A
    // close without an answer counts as no.
    return dialog->open(context).map(context, [text](const std::optional<bool>& yes) {
        return yes.value_or(false) ? std::optional<QString>(*text) : std::nullopt;
    });
}
