/*
 * Shows the conditions of a designated game and lets them be changed before they are accepted.
 * _conds holds the working conditions; a control writes its choice there and then has rebuild
 * replace the whole content, so that rows depending on the method or on each other agree again.
 * Accepting finishes the dialog with the working conditions, while declining or cancelling
 * dismisses it without them.
 */
#include "ui/mail/mail_designate_confirm.h"

#include "messages/korvane_messages.h"
#include "ui/mail/mail_dialog_body.h"
#include "util/json/json.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using mail_room_screen::dialogText;

namespace {

constexpr quint32 kConfirmGrey = 0xFF757575;
// The colours are written alpha first, as fromRgba reads them, so the leading FF makes them
// opaque.
constexpr quint32 kDeclineRed = 0xFFA03030;

// Any method but "unlimited" and "nhk" gets the name 持ち時間方式; rebuild likewise gives every method
// but "nhk" the rows with the main time.
QString methodName(const QString& method)
{
    if (method == u"unlimited"_s)
        return u"無制限"_s;
    return method == u"nhk"_s ? u"ＮＨＫ方式"_s : u"持ち時間方式"_s;
}

// The fixed width lines up the selectors of the rows below one another, so the text may not wrap.
QLabel* rowLabel(const QString& text)
{
    QLabel* label = dialogText(text, 12.5);
    label->setWordWrap(false);
    label->setFixedWidth(88);
    return label;
}

}  // namespace

// `incoming` chooses the title and the pair of buttons, 受諾 and 辞退 or 確認 and 取消; what the two pairs
// do is the same. A tap outside does not close the dialog, so an answer is not lost by a slip.
DesignateConfirmDialog::DesignateConfirmDialog(QWidget* context, const Json& conds, const QString& name,
                                               const QString& rank, bool incoming, const std::optional<Json>& saved)
    : KvDialogOf<Json>(korvane_messages::kvTitle(incoming ? u"指定対局の受諾"_s : u"対局の確認"_s),
                       KvDialog::Outside::staysOpen),
      _conds(conds, saved), _name(name), _rank(rank)
{
    setObjectName(u"designateConfirm"_s);
    auto* content = new QWidget;
    _column = new QVBoxLayout(content);
    _column->setContentsMargins(0, 0, 0, 0);
    setContent(mail_room_screen::kvDialogBody(context, content, 360));
    // working() is read at the press, so the result holds the changes made until then.
    const auto accept = [this] { finish(_conds.working()); };
    if (incoming) {
        addActionButton(u"受諾"_s, Button::filled, accept);
        QPushButton* decline = addActionButton(u"辞退"_s, Button::filled, [this] { dismiss(); });
        QPalette p = decline->palette();
        p.setColor(QPalette::Button, QColor::fromRgba(kDeclineRed));
        decline->setPalette(p);
    } else {
        addActionButton(u"確認"_s, Button::filled, accept);
        addActionButton(u"取消"_s, Button::text, [this] { dismiss(); });
    }
    // Needs _column, and fills the dialog for the first time.
    rebuild();
}

// Makes one row: a label and a selector for the value under `key`. The handler keeps the pointer
// `key` and a reference to `working`, not copies, so both have to outlive the row; rebuild passes
// string literals and the member _conds.
QWidget* DesignateConfirmDialog::_desTimeRow(const QString& label, const char* key, const QList<qint64>& choices,
                                             mail_room_screen::DesignateConfirm& working,
                                             const std::function<void()>& rebuild, const QString& unit, bool minutes)
{
    auto* row = new QWidget;
    row->setObjectName(QLatin1String(key));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(rowLabel(label));
    // Without a time limit there is nothing to choose, so the row shows a grey 00 with its unit,
    // such as 00秒, and has no selector.
    if (working.method() == u"unlimited"_s) {
        line->addWidget(dialogText(u"00"_s + unit, 12.5, kConfirmGrey, true), 1);
        return row;
    }
    const mail_room_screen::DesTimeChoices offered = mail_room_screen::desTimeChoices(working.working(), key, choices);
    auto* selector = new QComboBox;
    // The value goes along as the item's data, so pick gets the plain number, such as 600,
    // whatever the entry's text says.
    for (const qint64 value : offered.entries)
        selector->addItem(mail_room_screen::desTimeEntryText(value, unit, minutes), value);
    selector->setCurrentIndex(int(offered.entries.indexOf(offered.value)));
    // activated comes from the user's choice and not from setCurrentIndex above, so building a row
    // does not set off another rebuild. The pick has to come first, because the rebuild reads it.
    QObject::connect(selector, &QComboBox::activated, row, [selector, key, &working, rebuild](int index) {
        working.pick(key, selector->itemData(index).toLongLong());
        rebuild();
    });
    line->addWidget(selector);
    line->addStretch(1);
    return row;
}

// The three boxes work as one choice: each is ticked only if its method is the present one, and
// after a click the rebuild clears the box ticked before.
QWidget* DesignateConfirmDialog::methodCheck(const QString& label, const QString& method)
{
    auto* box = new QCheckBox(label);
    box->setObjectName(method);
    box->setChecked(_conds.method() == method);
    // Unticking does nothing: the rebuild ticks the present method again.
    connect(box, &QCheckBox::clicked, this, [this, method](bool ticked) {
        if (ticked)
            _conds.setMethod(method);
        rebuild();
    });
    return box;
}

void DesignateConfirmDialog::rebuild()
{
    if (_shown) {
        // A control of the old content may be what called: it goes once its signal is done.
        _shown->hide();
        _shown->deleteLater();
    }
    // Made without a parent; _column takes it into the dialog's content.
    _shown = new QWidget;
    _column->addWidget(_shown);
    auto* column = new QVBoxLayout(_shown);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(dialogText(u"対局時間はこの対局に限り自由に変更できます（初期値は「条件」の設定です）"_s, 11, kConfirmGrey));
    column->addWidget(dialogText(u"対局相手：　"_s + _name, 12.5));
    if (!_rank.isEmpty())
        column->addWidget(dialogText(u"段級階位：　"_s + _rank, 12.5));
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    const QString method = _conds.method();
    auto* head = new QHBoxLayout;
    head->addWidget(dialogText(methodName(method), 13, 0xFF000000, true), 1);
    auto* size = new QComboBox;
    size->setObjectName(u"size"_s);
    const qint64 present = mail_room_screen::_dgi(kvjson::member(_conds.working(), "size"), 19);
    for (const qint64 lines : {9, 13, 19})
        size->addItem(QString::number(lines) + u"路盤"_s, lines);
    // A size the service sent that the selector does not offer shows as it is.
    if (size->findData(present) < 0)
        size->addItem(QString::number(present) + u"路盤"_s, present);
    // The size is in the list by now: 13 is found at index 1, while a size of 11 is found at index
    // 3, the entry just added.
    size->setCurrentIndex(size->findData(present));
    connect(size, &QComboBox::activated, this, [this, size](int index) {
        _conds.pick("size", size->itemData(index).toLongLong());
        rebuild();
    });
    head->addWidget(size);
    column->addLayout(head);

    column->addWidget(methodCheck(u"時間無制限の方式"_s, u"unlimited"_s));
    column->addWidget(methodCheck(u"持ち時間方式"_s, u"mochi"_s));
    column->addWidget(methodCheck(u"ＮＨＫ方式"_s, u"nhk"_s));

    // Each row keeps its own copy of this function, so it may outlast the local variable.
    const std::function<void()> again = [this] { rebuild(); };
    const QList<qint64> byoyomi{10, 20, 30, 40, 50, 60};
    // An unlimited game takes the second branch, where _desTimeRow turns all three rows into grey
    // zeros.
    if (method == u"nhk"_s) {
        column->addWidget(_desTimeRow(u"秒読み"_s, "byoyomi", byoyomi, _conds, again, u"秒"_s));
        column->addWidget(_desTimeRow(u"考慮時間"_s, "think_time", {30, 40, 50, 60, 90, 120}, _conds, again, u"秒"_s));
        column->addWidget(_desTimeRow(u"考慮回数"_s, "think_number", {0, 1, 2, 3, 4, 5, 7, 10}, _conds, again, u"回"_s));
    } else {
        // These choices are in seconds, from 600 to 3600, though the row's unit is 分; the last
        // argument asks for the entries in minutes.
        column->addWidget(_desTimeRow(u"持ち時間"_s, "main_time", {600, 900, 1200, 1500, 1800, 2400, 3000, 3600}, _conds,
                                      again, u"分"_s, true));
        column->addWidget(_desTimeRow(u"秒読み"_s, "byoyomi", byoyomi, _conds, again, u"秒"_s));
        column->addWidget(_desTimeRow(u"考慮回数"_s, "byoyomi_periods", {1, 2, 3, 4, 5, 7, 10}, _conds, again, u"回"_s));
    }
    column->addWidget(dialogText(u"手合（置石・コミ・先番）は両者の段級位から自動で決まります"_s, 11, kConfirmGrey));
    // Shown now rather than at the layout's next turn, so one update paints it.
    _shown->show();
}
