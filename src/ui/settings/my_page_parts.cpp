/*
 * Makes the small widgets and rows from which the member page is put together, and shows its
 * messages and questions. The widgets come without a parent, so the caller has to put them into a
 * layout, which takes them over. partsLabel() is the common base of the texts, and plainField()
 * that of the hidden field, so a change there reaches them all.
 */
#include "ui/settings/my_page_parts.h"

#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_message_line.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr quint32 ruleGrey = 0xFFBDBDBD;
constexpr quint32 noteGrey = 0xFF546E7A;
constexpr int fieldWidth = 180;

QLabel* partsLabel(const QString& text, bool bold = false)
{
    auto* label = new QLabel(text);
    // Keeps a < or & in a name or a note from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

}  // namespace

namespace my_page_parts {

bool pageShown(const QWidget* widget)
{
    // A widget that is in no page counts as not shown.
    const KvPage* page = KvPage::of(widget);
    return page && page->isShown();
}

QLabel* heading(const QString& text)
{
    QLabel* label = partsLabel(QStringLiteral("■ ") + text, true);
    label->setObjectName(QStringLiteral("heading"));
    return label;
}

QWidget* rule()
{
    auto* line = new QWidget;
    line->setFixedHeight(1);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, QColor::fromRgba(ruleGrey));
    line->setPalette(p);
    // A plain child widget paints no background by itself, so the line would stay invisible
    // without this.
    line->setAutoFillBackground(true);
    return line;
}

QLabel* text(const QString& text)
{
    return partsLabel(text);
}

QLabel* note(const QString& text)
{
    QLabel* label = partsLabel(text);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor::fromRgba(noteGrey));
    label->setPalette(p);
    return label;
}

QLineEdit* plainField(const QString& name)
{
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setMinimumWidth(fieldWidth);
    return field;
}

QLineEdit* hiddenField(const QString& name)
{
    QLineEdit* field = plainField(name);
    field->setEchoMode(QLineEdit::Password);
    return field;
}

QPushButton* button(const QString& text)
{
    auto* button = new QPushButton(text);
    // Buttons that share a text or change it are given another name by the caller.
    button->setObjectName(text);
    // In a dialog Qt would otherwise let Enter press the button.
    button->setAutoDefault(false);
    return button;
}

void holdToLength(QLineEdit* field, int limit)
{
    QObject::connect(field, &QLineEdit::textChanged, field, [field, limit](const QString& text) {
        if (text.size() <= limit)
            return;
        // With limit 4, "abc" and one emoji make 5 units; the 4th is the first half of the emoji,
        // so 3 are kept. setText() fires this handler again, which then returns at the length
        // test.
        qsizetype keep = limit;
        if (keep > 0 && text.at(keep - 1).isHighSurrogate())
            --keep;
        field->setText(text.left(keep));
    });
}

void ValueRow::setVisible(bool visible) const
{
    caption->setVisible(visible);
    colon->setVisible(visible);
    value->setVisible(visible);
}

ValueRow addValueRow(QGridLayout* grid, const QString& label, const QString& value)
{
    // An empty grid already reports one row, so rowCount() would leave row 0 blank.
    const int at = grid->count() == 0 ? 0 : grid->rowCount();
    ValueRow row{partsLabel(label), partsLabel(QStringLiteral("：")), partsLabel(value, true)};
    row.caption->setWordWrap(false);
    row.value->setObjectName(label);
    row.value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(row.caption, at, 0);
    grid->addWidget(row.colon, at, 1);
    grid->addWidget(row.value, at, 2);
    return row;
}

void show(KvMessageLine* line, const my_page_answers::SectionNote& note)
{
    if (note.text.isEmpty())
        line->clearMessage();
    else if (note.success)
        line->showNotice(note.text);
    else
        line->showError(note.text);
}

Pending<bool> ask(QWidget* context, const QString& title, const QString& text, const QString& yes)
{
    auto* dialog = new KvDialogOf<bool>(title, KvDialog::Outside::closes);
    dialog->setText(text);
    dialog->addButton(QStringLiteral("やめる"), false);
    dialog->addButton(yes, true, KvDialog::Button::filled);
    // Closing the dialog without a button gives none, which counts as no.
    return dialog->open(context).map(context, [](const std::optional<bool>& answer) { return answer.value_or(false); });
}

}  // namespace my_page_parts
