/*
 * Builds and runs the dialog in which a member designates an opponent. The constructor lays out
 * the widgets once; after that, state lives in the shared `_book`, `_selected` and `_errorText`,
 * and rebuild() copies it to the labels, buttons and row colours. fillContacts() and fillPending()
 * recreate the rows, and rebuild() has to follow fillContacts() because new rows start uncoloured.
 * Adding or removing a contact asks the client and then fetches the whole list again through
 * reload(), while a withdrawal goes through loadOutgoing(). Applying or opening a received
 * designation ends the dialog through finish() with a small JSON answer.
 */
#include "ui/mail/mail_designate_dialog.h"

#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_bounds.h"
#include "net/mail/mail_designate.h"
#include "net/mail/mail_room_rules.h"
#include "ui/frame/kv_retire.h"
#include "ui/frame/kv_theme.h"
#include "ui/mail/mail_dialog_body.h"
#include "util/json/json.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using mail_room_screen::dialogText;

namespace {

// Colours are ARGB with the alpha byte first, so the leading FF makes them opaque.
constexpr quint32 kNewNameGreen = 0xFF2E7D32;
constexpr quint32 kReceivedBrown = 0xFF8D6E28;
constexpr quint32 kSelectedNavy = 0xFF1F3B73;
constexpr quint32 kEmptyGrey = 0xFF757575;
constexpr quint32 kErrorRed = 0xFFE57373;
const QString kNoName = u"相手の公開名を入力するか、リストから選択してください"_s;

// A name, rank or date of a designation or contact: plain text of a word's length.
QString designateWord(const Json& map, const char* key)
{
    // A missing or non-text value becomes an empty string, and longer text is cut to the word
    // limit, so a strange answer cannot stretch a row. The cut is for display; fillContacts()
    // keeps the full name beside it.
    return kvjson::textOrNone(map, key).value_or(QString()).left(mail_bounds::kMaxWordChars);
}

QString contactLine(const Json& contact)
{
    QString line = designateWord(contact, "name");
    for (const char* key : {"rank_label", "region"})
        if (const QString part = designateWord(contact, key); !part.isEmpty())
            line += u"　"_s + part;
    return line;
}

QPushButton* textButton(const QString& text)
{
    auto* button = new QPushButton(text);
    kv_theme::makeText(button);
    return button;
}

}  // namespace

// The book is shared rather than copied: loadOutgoing() writes its result into the same object
// that this dialog draws from. The client is held as a plain pointer and is not owned.
DesignateDialog::DesignateDialog(QWidget* context, MailAnticipationClient* client, const QString& me,
                                 std::shared_ptr<DesignateBook> book, const QString& initialName)
    : KvDialogOf<Json>(u"指定対局申込"_s, KvDialog::Outside::closes), _client(client), _me(me), _book(std::move(book))
{
    setObjectName(u"designateDialog"_s);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(dialogText(u"公開名"_s, 12.5));
    _field = new QLineEdit(initialName);
    _field->setObjectName(u"designateName"_s);
    nameRow->addWidget(_field, 1);
    _fieldButton = new QPushButton;
    kv_theme::makeFilled(_fieldButton);
    nameRow->addWidget(_fieldButton);
    column->addLayout(nameRow);
    _hint = dialogText(QString(), 11.5);
    column->addWidget(_hint);

    auto* listHead = new QHBoxLayout;
    listHead->addWidget(dialogText(u"対象者のリスト（相手登録）"_s, 12, 0xFF000000, true), 1);
    QPushButton* add = textButton(u"登録"_s);
    listHead->addWidget(add);
    _remove = textButton(u"削除"_s);
    listHead->addWidget(_remove);
    column->addLayout(listHead);

    auto* box = new QFrame;
    box->setObjectName(u"designateContacts"_s);
    box->setFixedHeight(160);
    box->setStyleSheet(u"#designateContacts{border:1px solid #bdbdbd;background:white;}"_s);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(1, 1, 1, 1);
    _empty = dialogText(u"相手登録がありません（公開名を入力して[登録]で追加できます）"_s, 11.5, kEmptyGrey);
    _empty->setAlignment(Qt::AlignCenter);
    boxColumn->addWidget(_empty);
    _contacts = new QListWidget;
    _contacts->setFrameShape(QFrame::NoFrame);
    // Qt's own selection is switched off because rebuild() paints the picked row from `_selected`,
    // which stays the single record of the choice.
    _contacts->setSelectionMode(QAbstractItemView::NoSelection);
    _contacts->setUniformItemSizes(true);
    QFont rowFont = _contacts->font();
    // The same conversion as in dialogText(): 12.5 pixels become 9.375 points, so the rows match
    // the labels around them.
    rowFont.setPointSizeF(12.5 * 0.75);
    _contacts->setFont(rowFont);
    boxColumn->addWidget(_contacts);
    column->addWidget(box);

    _pending = new QWidget;
    _pendingColumn = new QVBoxLayout(_pending);
    _pendingColumn->setContentsMargins(0, 0, 0, 0);
    _pendingColumn->setSpacing(2);
    column->addWidget(_pending);
    _error = dialogText(QString(), 11.5, kErrorRed);
    _error->setObjectName(u"designateError"_s);
    column->addWidget(_error);
    setContent(mail_room_screen::kvDialogBody(context, content, 380));

    // This button applies to the picked contact only; a typed name goes through the field's own
    // button. The check matters because removeContact() empties `_selected` before the next
    // rebuild() disables the button, and a press in between would otherwise read an empty
    // optional.
    _applyButton = addActionButton(u"指定対局を申込む"_s, Button::filled, [this] {
        if (_selected)
            finish(Json{{"action", "apply"}, {"name", kvjson::fromQString(*_selected)}});
    });
    addActionButton(u"閉じる"_s, Button::text, [this] { dismiss(); });

    // Connected after the field received `initialName`, so that first text triggers nothing here;
    // the rebuild() at the end of the constructor draws its label and hint.
    connect(_field, &QLineEdit::textChanged, this, [this] { rebuild(); });
    connect(_field, &QLineEdit::returnPressed, this, [this] { fieldPressed(); });
    connect(_fieldButton, &QPushButton::clicked, this, [this] { fieldPressed(); });
    connect(add, &QPushButton::clicked, this, [this] { addContact(); });
    connect(_remove, &QPushButton::clicked, this, [this] { removeContact(); });
    // The name is read from the item's data, not from its visible text, which also carries rank
    // and region and may be shortened.
    connect(_contacts, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        _selected = item->data(Qt::UserRole).toString();
        rebuild();
    });
    fillContacts();
    fillPending();
    rebuild();
}

Pending<std::monostate> DesignateDialog::loadOutgoing(MailAnticipationClient* client, const QString& me,
                                                     std::shared_ptr<DesignateBook> book, QObject* context)
{
    // The callback holds its own share of `book`, so the lists stay alive until the answer arrives
    // even if the caller has dropped them.
    return client->designateStatus(me)
        .map(context,
             [book](const Json& status) {
                 // Static, because `items` below is a reference and needs something that outlives
                 // the expression. An answer without "items" thus counts as an empty list and
                 // clears the own pending designations, whereas "items" of another type changes
                 // nothing.
                 static const Json none = Json::array();
                 const Json* found = kvjson::member(status, "items");
                 const Json& items = found ? *found : none;
                 if (!items.is_array())
                     return std::monostate{};
                 // Collected aside and stored only after the loop, so a bad item halfway leaves
                 // the book untouched instead of half filled.
                 QList<Json> own;
                 for (const Json& item : items) {
                     if (!item.is_object())
                         return std::monostate{};
                     // Only a boolean true marks an item as waiting for this member. A missing or
                     // non-boolean "my_turn" counts as an own pending designation. Entries beyond
                     // the member's game limit are dropped, while the received list below is
                     // derived from all items.
                     const Json* turn = kvjson::member(item, "my_turn");
                     if (!(turn && turn->is_boolean() && turn->get<bool>()) && own.size() < mail_bounds::kMemberGames)
                         own.append(item);
                 }
                 book->ownPending = std::move(own);
                 book->received = mail_room_screen::incomingDesignates(items);
                 return std::monostate{};
             })
        .recover(context, [](const Failure&) { return std::monostate{}; });
}

// Brings the existing widgets in line with the present state without creating or deleting any, so
// it can run on every keystroke and leaves the field's text alone.
void DesignateDialog::rebuild()
{
    const QString text = _field->text();
    _fieldButton->setText(mail_room_screen::designateFieldLabel(text, _book->received));
    const QString hint = mail_room_screen::designateFieldHint(text, _book->received);
    _hint->setText(hint);
    _hint->setVisible(!hint.isEmpty());
    // Brown when the typed name belongs to a received designation, green otherwise. The button
    // label and the hint are chosen from the same text and list, so the three change together.
    const quint32 hintColour = mail_room_screen::incomingOf(text, _book->received) ? kReceivedBrown : kNewNameGreen;
    _hint->setStyleSheet(u"color:%1;"_s.arg(kv_theme::css(hintColour)));
    _remove->setEnabled(_selected.has_value());
    _applyButton->setEnabled(_selected.has_value());
    for (int row = 0; row < _contacts->count(); ++row) {
        QListWidgetItem* item = _contacts->item(row);
        // An empty optional equals no string, not even an empty one, so without a choice no row is
        // painted as selected.
        const bool selected = _selected == item->data(Qt::UserRole).toString();
        item->setBackground(QColor::fromRgba(selected ? kSelectedNavy : 0xFFFFFFFF));
        item->setForeground(selected ? Qt::white : Qt::black);
    }
    _error->setText(_errorText);
    _error->setVisible(!_errorText.isEmpty());
}

void DesignateDialog::fillContacts()
{
    _contacts->clear();
    for (const Json& contact : std::as_const(_book->contacts)) {
        auto* item = new QListWidgetItem(contactLine(contact));
        // The uncut name is stored, since this value is what later goes to the client or into the
        // dialog's answer.
        item->setData(Qt::UserRole, kvjson::textOrNone(contact, "name").value_or(QString()));
        _contacts->addItem(item);
    }
    // The notice and the list share one frame, and exactly one of them is visible.
    _empty->setVisible(_book->contacts.isEmpty());
    _contacts->setVisible(!_book->contacts.isEmpty());
}

void DesignateDialog::fillPending()
{
    kvRetire(_pendingColumn);
    _pending->setVisible(!_book->ownPending.isEmpty());
    if (_book->ownPending.isEmpty())
        return;
    _pendingColumn->addWidget(dialogText(u"申込み中（相手の確認待ち）"_s, 12, 0xFF000000, true));
    for (const Json& item : std::as_const(_book->ownPending)) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        const QString date = mail_room_screen::formatMailDate(designateWord(item, "created_at"));
        line->addWidget(dialogText(designateWord(item, "opponent") + u"　"_s + date, 12), 1);
        QPushButton* cancel = textButton(u"取消"_s);
        // The item is captured by copy: a later loadOutgoing() replaces `ownPending`, and a
        // reference into the old list would dangle.
        connect(cancel, &QPushButton::clicked, this, [this, item] { cancelOwn(item); });
        line->addWidget(cancel);
        _pendingColumn->addWidget(row);
        // A child added to a parent that is already on screen starts hidden, and the layout would
        // show it only in a later pass of the event loop.
        row->show();
    }
}

void DesignateDialog::reload()
{
    // Runs on success and failure alike. If the request failed, the contacts already in the book
    // are drawn again.
    _client->designateContacts(_me).onDone(this, [this](const Outcome<QList<Json>>& contacts) {
        if (contacts.ok())
            _book->contacts = contacts.value();
        fillContacts();
        rebuild();
    });
}

void DesignateDialog::failed(const Failure& failure)
{
    if (failure.kind != Failure::Kind::mailApi)
        return;
    _errorText = failure.text;
    rebuild();
}

void DesignateDialog::fieldPressed()
{
    const QString name = _field->text().trimmed();
    if (name.isEmpty()) {
        _errorText = kNoName;
        return rebuild();
    }
    // A received designation from this name takes precedence over a new application: the dialog
    // then answers "confirm" with that item. Any other name becomes an "apply", whether or not it
    // is among the contacts.
    if (const std::optional<Json> item = mail_room_screen::incomingOf(name, _book->received))
        return finish(Json{{"action", "confirm"}, {"item", *item}});
    finish(Json{{"action", "apply"}, {"name", kvjson::fromQString(name)}});
}

void DesignateDialog::addContact()
{
    const QString name = _field->text().trimmed();
    if (name.isEmpty()) {
        _errorText = kNoName;
        return rebuild();
    }
    _client->designateContactAdd(name, _me).then(
        this,
        [this](const QStringList&) {
            // Clearing emits textChanged, so the hint and the button label are redrawn at once,
            // before the contacts have arrived.
            _field->clear();
            reload();
        },
        [this](const Failure& failure) { failed(failure); });
}

void DesignateDialog::removeContact()
{
    if (!_selected)
        return;
    _client->designateContactRemove(*_selected, _me)
        .then(
            this,
            [this](const QStringList&) {
                // The choice is dropped before the reload, so the removed name cannot be applied
                // to while the new list is on its way.
                _selected.reset();
                reload();
            },
            [this](const Failure& failure) { failed(failure); });
}

void DesignateDialog::cancelOwn(const Json& item)
{
    // An item without a numeric id cannot be named to the client, so the press does nothing and
    // sends no request.
    const Json* id = kvjson::member(item, "designate_id");
    if (!id || !id->is_number())
        return;
    _client->designateCancel(mail_room_screen::_didOf(item), _me)
        .then(
            this,
            [this](const Json&) {
                // The status is read again instead of deleting the row locally, which also picks
                // up designations that changed meanwhile. loadOutgoing() recovers from failures,
                // so the rows are redrawn from the book in either case.
                loadOutgoing(_client, _me, _book, this).onDone(this, [this](const Outcome<std::monostate>&) {
                    fillPending();
                    rebuild();
                });
            },
            [this](const Failure& failure) { failed(failure); });
}
