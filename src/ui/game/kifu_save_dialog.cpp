/*
 * Shows the SGF records of a game in a dialog and writes them to the download folder, asking for a
 * second press when their key is already registered as saved. Two flags carry the state: _saved,
 * read from the registry when the dialog is built, and _again, set by the first press on a saved
 * record. redraw() turns the flags into the note and the button's label, and download() either
 * arms the button or writes the files. The dialog finishes with true after a download run and with
 * false from the two text buttons.
 */
#include "ui/game/kifu_save_dialog.h"

#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_navigator.h"
#include "util/store/desktop_download.h"
#include "util/store/kifu_save_once.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace kifu_save_dialog {

namespace {

constexpr int kSaveSgfPoints = 11;
const char* const kSaveNoteColour = "#D32F2F";

QLabel* boldLine(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The dialog with its two states: saved before and not yet armed, or ready to write.
class KifuSaveDialog : public KvDialogOf<bool> {
public:
    KifuSaveDialog(const QList<QPair<QString, QString>>& files, const QString& key)
        : KvDialogOf<bool>(QStringLiteral("棋譜の保存（SGF FF[4]）"), Outside::closes),
          _files(files),
          _key(key),
          _saved(KifuSaveOnce::saved(key))
    {
        setContent(content());
        addActionButton(QStringLiteral("了解"), Button::text, [this] { finish(false); });
        // Copies the first file's text alone, the same text the dialog displays; further files are
        // reached through the download button.
        addActionButton(QStringLiteral("コピー"), Button::text, [this] {
            QApplication::clipboard()->setText(_files.value(0).second);
            finish(false);
        });
        // Without a download folder _download stays null, which redraw() checks before it sets the
        // label.
        if (desktop_store_3093::desktopDownloadDir()) {
            _download = addActionButton(QString(), Button::filled, [this] { download(); });
            _download->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
        }
        // The note and the button were created without text, so this call gives them their first
        // one and must come after both exist.
        redraw();
    }

private:
    QWidget* content()
    {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        column->addWidget(boldLine(QStringLiteral("ファイル名（%1）：").arg(_files.size())));
        for (const auto& file : _files) {
            auto* name = new QLabel(QStringLiteral("・") + file.first + QStringLiteral(".sgf"));
            name->setTextFormat(Qt::PlainText);
            name->setWordWrap(true);
            column->addWidget(name);
        }
        _note = boldLine(QString());
        _note->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(QLatin1String(kSaveNoteColour)));
        column->addWidget(_note);
        column->addWidget(boldLine(QStringLiteral("SGF（正規棋譜）：")));
        auto* sgf = new QLabel(_files.value(0).second);
        // Plain text keeps Qt from reading characters in the record as rich text markup.
        sgf->setTextFormat(Qt::PlainText);
        sgf->setWordWrap(true);
        sgf->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPointSize(kSaveSgfPoints);
        sgf->setFont(mono);
        column->addWidget(sgf);
        column->addStretch(1);

        auto* scroll = new QScrollArea;
        scroll->setWidget(body);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->viewport()->setAutoFillBackground(false);
        // QScrollArea::setWidget() turns the widget's background filling on, so switching it off
        // has to come after that call.
        body->setAutoFillBackground(false);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setMinimumSize(460, 320);
        return scroll;
    }

    // Unsaved: the note is hidden and the button offers the download. Saved: the note shows and
    // the button reads 保存済み. Saved and armed: the note announces another set and the button offers
    // the download again.
    void redraw()
    {
        _note->setVisible(_saved);
        _note->setText(_again ? QStringLiteral("もう一度押すと、同じ棋譜をもう1組落とします（ファイル名に（1）が付きます）。")
                              : QStringLiteral("この対局の棋譜は保存済みです。同じ対局は1組だけ落とします。"));
        if (_download)
            _download->setText(_saved && !_again ? QStringLiteral("保存済み") : QStringLiteral("ダウンロード"));
    }

    void download()
    {
        // A record not saved before is written on the first press; a saved one needs two, since
        // the first press ends here after changing the texts.
        if (_saved && !_again) {
            _again = true;
            redraw();
            return;
        }
        // Remembered once the game record itself is on the disk: a failed write is never
        // shown as saved later. The end figures follow; a failure is not reported.
        for (qsizetype i = 0; i < _files.size(); ++i) {
            const bool written =
                desktop_store_3093::desktopWriteDownload(_files[i].first + QStringLiteral(".sgf"), _files[i].second)
                    .has_value();
            if (i == 0 && written)
                KifuSaveOnce::mark(_key);
        }
        finish(true);
    }

    const QList<QPair<QString, QString>> _files;
    const QString _key;
    // Read once when the dialog is built. A download that marks the key also finishes the dialog,
    // so the value need not follow the registry.
    const bool _saved;
    bool _again = false;
    QLabel* _note = nullptr;
    QPushButton* _download = nullptr;
};

}  // namespace

// Does nothing for an empty list, so the dialog can count on a first file for its text, its copy
// button and the key's mark.
void showKifuSave(QWidget* context, const QList<QPair<QString, QString>>& files, const QString& key)
{
    if (!context || !KvNavigator::of(context) || files.isEmpty())
        return;
    (new KifuSaveDialog(files, key))->open(context);
}

}  // namespace kifu_save_dialog
