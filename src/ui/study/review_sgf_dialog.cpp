/*
 * Puts an SGF text in a dialog and carries out the user's choice after the dialog has closed.
 * sgfContent builds the body, ktShowKentouSgf adds the buttons, and the pressed button comes back
 * as an SgfChoice through the future that open() returns. The continuation holds its own copies of
 * name and text, because the caller's references may be gone when it runs.
 */
#include "ui/study/review_sgf_dialog.h"

#include "ui/frame/kv_dialog.h"
#include "util/store/desktop_download.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextOption>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// An empty answer and ok match neither branch of the continuation, so both do nothing.
enum class SgfChoice { ok, copy, download };

QWidget* sgfContent(const QString& name, const QString& text)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* file = new QLabel(name + u".sgf"_s, content);
    QFont bold = file->font();
    bold.setBold(true);
    file->setFont(bold);
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(file);
    auto* note = new QLabel(u"本譜と参考図（分岐）、検討文章、作図の印（○□▽×・英字・※・#）を1本のSGFにします。"
                            u"他の囲碁ソフトでも枝として読めます。"_s, content);
    note->setWordWrap(true);
    column->addWidget(note);
    auto* sgf = new QPlainTextEdit(text, content);
    sgf->setObjectName(u"kentouSgfText"_s);
    sgf->setReadOnly(true);
    // Must follow setReadOnly, which resets these flags and would drop selection by keyboard.
    sgf->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    sgf->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // SGF can run long without a space, so lines may break at any character.
    sgf->setWordWrapMode(QTextOption::WrapAnywhere);
    sgf->setMinimumSize(420, 220);
    column->addWidget(sgf, 1);
    return content;
}

}  // namespace

void ktShowKentouSgf(QWidget* context, const QString& name, const QString& text)
{
    auto* dialog = new KvDialogOf<SgfChoice>(u"検討の書き出し（SGF FF[4]）"_s, KvDialog::Outside::closes);
    dialog->setContent(sgfContent(name, text));
    dialog->addButton(u"了解"_s, SgfChoice::ok);
    dialog->addButton(u"コピー"_s, SgfChoice::copy);
    // Asked once, while the dialog is built; without a folder, download cannot be the answer.
    if (desktop_store_3093::desktopDownloadDir()) {
        QPushButton* download = dialog->addButton(u"ダウンロード"_s, SgfChoice::download, KvDialog::Button::filled);
        // The style's arrow stands in where the icon theme has no such icon.
        download->setIcon(QIcon::fromTheme(u"document-save"_s, qApp->style()->standardIcon(QStyle::SP_ArrowDown)));
    }
    // The dialog is gone when its answer arrives: the answer waits on the application.
    dialog->open(context).then(qApp, [name, text](const std::optional<SgfChoice>& choice) {
        if (choice == SgfChoice::copy)
            QGuiApplication::clipboard()->setText(text);
        else if (choice == SgfChoice::download)
            desktop_store_3093::desktopWriteDownload(name + u".sgf"_s, text);
    });
}
