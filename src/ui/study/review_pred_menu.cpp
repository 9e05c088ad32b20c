/*
 * Offers two ways of choosing a phrase, both built from the same flat row buttons. ReviewPredMenu
 * is a single dialog that keeps the current folder in `_path`: going in or out changes the path,
 * and `_show()` then rebuilds the title and the rows from it. ktOpenStanceMenu instead opens a
 * further dialog for each level by calling itself with the lists that remain, and the chosen
 * phrase travels back through the waiting dialogs.
 */
#include "ui/study/review_pred_menu.h"

#include "net/study/review_text.h"
#include "ui/frame/kv_retire.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A row of a menu list: its text, plain, and a chevron when it leads further.
QPushButton* predRow(const QString& text, bool chevron, QWidget* parent)
{
    // The chevron is joined on before the ampersands are doubled, so the replacement below works
    // on the finished label.
    auto* row = new QPushButton(chevron ? text + u"　›"_s : text, parent);
    // A text from the phrase book stays text, ampersands included.
    row->setText(row->text().replace(u'&', u"&&"_s));
    row->setFlat(true);
    row->setStyleSheet(u"QPushButton { text-align: left; padding: 6px 8px; border-bottom: 1px solid #E0E0E0; }"
                       " QPushButton:hover { background: #ECEFF1; }"_s);
    return row;
}

}  // namespace

ReviewPredMenu::ReviewPredMenu(QList<Json> entries)
    : KvDialogOf<KtPredChoice>(QString(), Outside::closes), _entries(std::move(entries))
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* title = new QHBoxLayout;
    _back = new QToolButton(content);
    _back->setText(u"←"_s);
    _back->setAutoRaise(true);
    connect(_back, &QToolButton::clicked, this, [this] { back(); });
    title->addWidget(_back);
    _where = new QLabel(content);
    // Folder names come from the entries. As plain text, any markup in them is shown literally.
    _where->setTextFormat(Qt::PlainText);
    QFont f = _where->font();
    f.setBold(true);
    f.setPointSize(13);
    _where->setFont(f);
    title->addWidget(_where, 1);
    column->addLayout(title);

    auto* view = new QScrollArea(content);
    // A fixed size keeps the list area the same from folder to folder, however many rows there
    // are.
    view->setFixedSize(kListSize);
    view->setWidgetResizable(true);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    _rows = new QVBoxLayout(list);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(0);
    view->setWidget(list);
    column->addWidget(view);
    setContent(content);
    addActionButton(u"取消"_s, Button::text, [this] { dismiss(); });
    // Comes last because `_show()` uses `_back`, `_where` and `_rows`, which are set above.
    _show();
}

void ReviewPredMenu::enter(const QString& folder)
{
    _path << folder;
    _show();
}

void ReviewPredMenu::back()
{
    // At the top there is nothing to remove, and the same level is simply drawn again.
    if (!_path.isEmpty())
        _path.removeLast();
    _show();
}

void ReviewPredMenu::_show()
{
    _back->setVisible(!_path.isEmpty());
    _where->setText(_path.isEmpty() ? u"述語メニュー"_s : _path.join(u" ▶ "_s));
    // A row may be the one being tapped: it goes once its event is done.
    kvRetire(_rows);
    QWidget* host = _rows->parentWidget();
    // The level is worked out afresh from the whole entries and the path, so no per-folder state
    // has to be kept in step.
    const review_screen::KtPredLevel level = review_screen::ktPredLevel(_entries, _path);
    for (const QString& folder : level.folders) {
        QPushButton* row = predRow(folder, true, host);
        connect(row, &QPushButton::clicked, this, [this, folder] { enter(folder); });
        _rows->addWidget(row);
    }
    for (const QString& phrase : level.phrases) {
        QPushButton* row = predRow(phrase, false, host);
        // `_path` is read at the click. It still fits the row, since enter() and back() rebuild
        // the rows whenever they change it.
        connect(row, &QPushButton::clicked, this, [this, phrase] { finish(KtPredChoice{_path, phrase}); });
        _rows->addWidget(row);
    }
    // Takes up the spare height, so a few rows stay together at the top.
    _rows->addStretch();
}

Pending<std::optional<QString>> ktOpenStanceMenu(QWidget* context, const QString& title, const QList<QStringList>& levels)
{
    auto* dialog = new KvDialogOf<QString>(title, KvDialog::Outside::closes);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Drops the level shown here: three lists leave two, then one, then none, and an empty rest
    // marks the last level. With no lists at all the dialog has no options.
    const QList<QStringList> further = levels.mid(1);
    for (const QString& option : levels.value(0)) {
        QPushButton* row = predRow(option, !further.isEmpty(), list);
        // Option and remaining lists are captured by value, as the click comes after this function
        // has returned.
        QObject::connect(row, &QPushButton::clicked, dialog, [dialog, option, further] {
            if (further.isEmpty()) {
                dialog->finish(option);
                return;
            }
            // Opened on this level, the next one belongs to the same page.
            ktOpenStanceMenu(dialog, option, further).then(dialog, [dialog](const std::optional<QString>& phrase) {
                if (phrase)
                    dialog->finish(*phrase);
            });
        });
        rows->addWidget(row);
    }
    dialog->setContent(list);
    return dialog->open(context);
}
