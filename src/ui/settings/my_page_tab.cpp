/*
 * Builds the member page from the login's record and the operations handed in: a section is added
 * when its operation exists, and without a record just a notice and the links appear. Names and
 * password are handled here, with a busy flag and message line for each, while the fee and
 * withdrawal sections are widgets of their own that start() loads. The current names live in
 * _slots, which saveSlot() replaces after a change and which redrawNames() and
 * rememberNewPassword() read. Answers to the name and password requests are interpreted by
 * my_page_answers and dropped once the page is not shown.
 */
#include "ui/settings/my_page_tab.h"

#include "messages/korvane_messages.h"
#include "messages/settings_msg.h"
#include "ui/frame/kv_message_line.h"
#include "ui/login/about_screen_324.h"
#include "ui/login/kiyaku_button_314.h"
#include "ui/settings/fee_pay_section.h"
#include "ui/settings/my_page_parts.h"
#include "ui/settings/withdraw_section.h"
#include "util/store/cred_store_stub.h"
#include "util/store/desktop_store_3093.h"
#include "util/json/json.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kOnlyWithMemberLogin = QStringLiteral("会員認証でログインしたときに使えます。");

QString slotPair(const KvNameSlot& slot)
{
    return member_texts::memberValueText(slot.id) + QStringLiteral("　／　") + member_texts::memberValueText(slot.nickname);
}

// Absent names count, not blank ones: a group with just a nickname is not empty and can be
// cleared.
bool slotEmpty(const KvNameSlot& slot)
{
    return !slot.id && !slot.nickname;
}

// The terms and the about page, side by side.
QWidget* myPageLinks()
{
    auto* links = new QWidget;
    auto* row = new QHBoxLayout(links);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new KvKiyakuButton(12));
    row->addWidget(new KvAboutButton(12));
    row->addStretch(1);
    return links;
}

}  // namespace

MyPageTab::MyPageTab(const std::optional<KvMemberInfo>& record, const MyPageOps& ops, QWidget* parent)
    : QWidget(parent), _record(record), _ops(ops)
{
    setObjectName(QStringLiteral("myPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);

    // addMemberRecord() and rememberNewPassword() read _record unchecked, so nothing that leads to
    // them is built without one.
    if (!_record) {
        column->addWidget(my_page_parts::text(QStringLiteral("いま会員情報を読めません（入り直すと出ます）")));
        column->addWidget(myPageLinks());
        column->addStretch(1);
        return;
    }
    // A working copy: saves change _slots, while _record stays as the login brought it. It has to
    // be filled before namesSection(), which draws from it.
    _slots = _record->nameSlots;
    addMemberRecord(column);
    if (_ops.onChangeNames)
        column->addWidget(namesSection());
    if (_ops.onChangePassword)
        column->addWidget(passwordSection());
    if (_ops.onFeePayState)
        column->addWidget(_feePay = new FeePaySection(_ops));
    if (_ops.onWithdrawState)
        column->addWidget(_withdraw = new WithdrawSection(_ops, _record->category));
    column->addWidget(myPageLinks());
    column->addWidget(my_page_parts::note(
        QStringLiteral("※お名前・ご住所・お電話・メールアドレスの変更は、ホームページの［登録内容の確認と変更］からお願いします")));
    column->addStretch(1);
}

void MyPageTab::start()
{
    if (_feePay)
        _feePay->load();
    if (_withdraw)
        _withdraw->load();
}

void MyPageTab::stop()
{
    // Without this the card watch would go on until its next tick finds the page gone.
    if (_feePay)
        _feePay->stop();
}

void MyPageTab::addMemberRecord(QVBoxLayout* column)
{
    const KvMemberInfo& r = *_record;
    column->addWidget(my_page_parts::heading(QStringLiteral("会員情報（見るだけ）")));
    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(6);
    rows->setColumnStretch(2, 1);
    using member_texts::memberValueText;
    my_page_parts::addValueRow(rows, QStringLiteral("会員番号"), QString::number(r.userid));
    my_page_parts::addValueRow(rows, QStringLiteral("入室名"),
                               memberValueText(r.loginId) + QStringLiteral("　") + member_texts::memberSlotSuffix(r.slot));
    my_page_parts::addValueRow(rows, QStringLiteral("公開名"), memberValueText(r.nickname));
    my_page_parts::addValueRow(rows, QStringLiteral("会員区分"),
                               r.freeTreated ? QStringLiteral("自由会員（のお取り扱い）")
                                             : korvane_messages::memberTypeLabel(r.memberType));
    my_page_parts::addValueRow(rows, QStringLiteral("段級位"), memberValueText(r.rankLabel));
    my_page_parts::addValueRow(rows, QStringLiteral("階級"), r.rankText());
    // A lapsed fee replaces the remaining days with a notice; the text made from feeExpired is
    // shown either way.
    my_page_parts::addValueRow(rows, QStringLiteral("会費期限"),
                               member_texts::memberFeeUntilText(r.feeExpired)
                                   + (r.feeLapsed ? QStringLiteral("（切れています＝自由会員のお取り扱い）")
                                                  : member_texts::memberFeeDaysSuffix(r.feeDays)));
    my_page_parts::addValueRow(rows, QStringLiteral("地域"), memberValueText(r.region));
    column->addLayout(rows);
    column->addWidget(my_page_parts::note(QStringLiteral("※この画面は見るだけです（変えられません）")));
    column->addWidget(my_page_parts::note(QStringLiteral("※お直しは事務局へお申し付けください")));
}

QWidget* MyPageTab::namesSection()
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("names"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(my_page_parts::rule());
    column->addWidget(my_page_parts::heading(QStringLiteral("入室名・公開名（第2組・第3組）")));
    column->addWidget(my_page_parts::note(
        QStringLiteral("第1組（入室名1・公開名1）は変更できません。\n第2・第3組は自由に変更できます。変更は次回のログインから有効です。")));

    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(8);
    rows->setVerticalSpacing(6);
    for (qint64 n = 1; n <= 3; ++n) {
        // Two grid rows for a group, the names in use above and the fields below: group 2 takes
        // rows 2 and 3, group 3 rows 4 and 5. Group 1 fills row 0 and leaves row 1 empty.
        const int at = int(n - 1) * 2;
        SlotRow& row = _slotRows[size_t(n - 1)];
        rows->addWidget(my_page_parts::text(SettingsMsg::myPageSlotName(n)), at, 0, Qt::AlignTop);
        row.current = my_page_parts::text(QString());
        row.current->setObjectName(QStringLiteral("slot%1").arg(n));
        // Group 1 cannot be changed, so its fields and buttons are not created; code that walks
        // _slotRows must leave it out, as redrawNames() and saveSlot() do.
        if (n == 1) {
            rows->addWidget(row.current, at, 1);
            continue;
        }
        auto* fields = new QHBoxLayout;
        fields->setSpacing(6);
        row.id = my_page_parts::plainField(QStringLiteral("id%1").arg(n));
        row.nickname = my_page_parts::plainField(QStringLiteral("nickname%1").arg(n));
        row.save = my_page_parts::button(QStringLiteral("登録"));
        // button() names a button after its text, which groups 2 and 3 share; the number tells
        // them apart.
        row.save->setObjectName(QStringLiteral("save%1").arg(n));
        row.clear = my_page_parts::button(QStringLiteral("消す"));
        row.clear->setObjectName(QStringLiteral("clear%1").arg(n));
        connect(row.save, &QPushButton::clicked, this, [this, n] { saveSlot(n, false); });
        connect(row.clear, &QPushButton::clicked, this, [this, n] { saveSlot(n, true); });
        fields->addWidget(my_page_parts::text(QStringLiteral("入室名")));
        fields->addWidget(row.id, 1);
        fields->addWidget(my_page_parts::text(QStringLiteral("公開名")));
        fields->addWidget(row.nickname, 1);
        fields->addWidget(row.save);
        fields->addWidget(row.clear);
        rows->addWidget(row.current, at, 1);
        rows->addLayout(fields, at + 1, 1);
    }
    rows->setColumnStretch(1, 1);
    column->addLayout(rows);
    _namesMessage = new KvMessageLine;
    column->addWidget(_namesMessage);
    redrawNames();
    return section;
}

QWidget* MyPageTab::passwordSection()
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("password"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(my_page_parts::rule());
    column->addWidget(my_page_parts::heading(QStringLiteral("パスワードの変更")));
    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(8);
    // The order counts: changePassword() reads the fields by index, 0 for the current password, 1
    // for the new one and 2 for its repetition.
    const QString labels[] = {QStringLiteral("いまのパスワード"), QStringLiteral("新しいパスワード"), QStringLiteral("もう一度")};
    const char* names[] = {"current", "next", "again"};
    for (int i = 0; i < 3; ++i) {
        _passwords[size_t(i)] = my_page_parts::hiddenField(QString::fromLatin1(names[i]));
        rows->addWidget(my_page_parts::text(labels[i]), i, 0);
        rows->addWidget(_passwords[size_t(i)], i, 1);
    }
    // Column 2 is empty and takes the spare width, so the fields do not spread over the page.
    rows->setColumnStretch(2, 1);
    column->addLayout(rows);
    _passwordButton = my_page_parts::button(QStringLiteral("変更する"));
    connect(_passwordButton, &QPushButton::clicked, this, [this] { changePassword(); });
    column->addWidget(_passwordButton, 0, Qt::AlignLeft);
    column->addWidget(my_page_parts::note(QStringLiteral("※半角4〜20文字（空白は使えません）")));
    column->addWidget(my_page_parts::note(QStringLiteral("※どの入室名でも、同じパスワードでお入りいただけます")));
    _passwordMessage = new KvMessageLine;
    column->addWidget(_passwordMessage);
    return section;
}

KvNameSlot MyPageTab::slotOf(qint64 n) const
{
    for (const KvNameSlot& slot : _slots)
        if (slot.slot == n)
            return slot;
    // A group that _slots does not list comes back as an empty one with its number, so callers
    // need no test for a missing group.
    KvNameSlot none;
    none.slot = n;
    return none;
}

// Brings the shown names and the buttons in line with _slots and _namesBusy. The input fields are
// not touched, so typed text outlives a redraw.
void MyPageTab::redrawNames()
{
    for (qint64 n = 1; n <= 3; ++n) {
        const KvNameSlot slot = slotOf(n);
        SlotRow& row = _slotRows[size_t(n - 1)];
        if (n == 1) {
            row.current->setText(slotPair(slot) + QStringLiteral("　") + QStringLiteral("（変えられません）"));
            continue;
        }
        row.current->setText(slotPair(slot));
        row.save->setEnabled(!_namesBusy);
        // Clearing needs something to clear; saving is possible for an empty group too.
        row.clear->setEnabled(!_namesBusy && !slotEmpty(slot));
    }
}

void MyPageTab::saveSlot(qint64 n, bool clear)
{
    if (!_ops.onChangeNames) {
        if (_namesMessage)
            my_page_parts::show(_namesMessage, {kOnlyWithMemberLogin, false});
        return;
    }
    // Group 1 has no fields to read, and a number above 3 would run past _slotRows.
    if (_namesBusy || n < 2 || n > 3)
        return;
    const SlotRow& row = _slotRows[size_t(n - 1)];
    // Clearing sends two empty strings and ignores what stands in the fields.
    const QString id = clear ? QString() : row.id->text().trimmed();
    const QString nickname = clear ? QString() : row.nickname->text().trimmed();
    // One flag for both groups: while group 2 is saved, the buttons of group 3 are off too.
    _namesBusy = true;
    _namesMessage->clearMessage();
    redrawNames();
    _ops.onChangeNames(n, id, nickname).onDone(this, [this, n](const Outcome<std::optional<Json>>& changed) {
        if (!my_page_parts::pageShown(this))
            return;
        _namesBusy = false;
        // A failed request is passed on as none, so namesAnswer() words that case as well.
        const my_page_answers::NamesOutcome outcome =
            my_page_answers::namesAnswer(n, changed.ok() ? changed.value() : std::nullopt);
        if (outcome.slot) {
            // Built complete before _slots is replaced, because slotOf() still reads the old list.
            // If _slots held group 1 alone and n is 3, the result is group 1, an empty group 2 and
            // the new group 3.
            QList<KvNameSlot> renamed;
            for (qint64 k = 1; k <= 3; ++k)
                renamed.append(k == n ? *outcome.slot : slotOf(k));
            _slots = renamed;
            // Emptied when the answer brought a slot; otherwise the typed names stay to be
            // corrected.
            _slotRows[size_t(n - 1)].id->clear();
            _slotRows[size_t(n - 1)].nickname->clear();
        }
        my_page_parts::show(_namesMessage, outcome.note);
        redrawNames();
    });
}

void MyPageTab::changePassword()
{
    if (!_ops.onChangePassword) {
        if (_passwordMessage)
            my_page_parts::show(_passwordMessage, {kOnlyWithMemberLogin, false});
        return;
    }
    if (_passwordBusy)
        return;
    // Taken as typed, without the trimming that names get, so blanks reach the check below.
    const QString current = _passwords[0]->text();
    const QString next = _passwords[1]->text();
    if (const std::optional<QString> problem = my_page_answers::passwordProblem(current, next, _passwords[2]->text())) {
        my_page_parts::show(_passwordMessage, {*problem, false});
        return;
    }
    _passwordBusy = true;
    _passwordMessage->clearMessage();
    _passwordButton->setEnabled(false);
    // next is copied, as the field stays editable while the request runs; the password remembered
    // must be the one sent.
    _ops.onChangePassword(current, next).onDone(this, [this, next](const Outcome<std::optional<Json>>& changed) {
        if (!my_page_parts::pageShown(this))
            return;
        _passwordBusy = false;
        _passwordButton->setEnabled(true);
        const std::optional<Json> answer = changed.ok() ? changed.value() : std::nullopt;
        my_page_parts::show(_passwordMessage, my_page_answers::passwordAnswer(answer));
        // After a refusal the fields keep their contents and the remembered login stays as it is.
        if (!my_page_answers::answerOk(answer))
            return;
        rememberNewPassword(next);
        for (QLineEdit* field : _passwords)
            field->clear();
    });
}

void MyPageTab::rememberNewPassword(const QString& password)
{
    if (!desktop_store_3093::desktopStoreEnabled())
        return;
    // All the member's login names count: with group 1 remembered and a login under group 2, the
    // remembered entry still matches.
    QStringList ids{_record->loginId};
    for (const KvNameSlot& slot : _slots)
        if (slot.id)
            ids.append(*slot.id);
    // A remembered login under one of the member's names follows the new password, also
    // when the screen closes meanwhile; one under another name is left alone.
    cred_store_stub::loadCreds().then(QCoreApplication::instance(), [ids, password](const std::optional<KvCreds>& creds) {
        // Saved under the remembered name, so that entry gets a new password but keeps its name.
        if (creds && ids.contains(creds->name))
            cred_store_stub::saveCreds(creds->name, password);
    });
}
