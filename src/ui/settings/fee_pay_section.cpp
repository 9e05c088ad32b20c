/*
 * Shows the card state last read and lets the member change it. load() stores the service's answer
 * in _state, and redraw() derives the labels and buttons from that, _loaded and _busy.
 * openCardPage() waits twice, for the page's address and for the opener, and ends in finishPage(),
 * which frees the section and starts the watch if the page was opened. The watch calls load()
 * again and again, and load() stops it when the registration changes. Answers that find the page
 * no longer shown are dropped.
 */
#include "ui/settings/fee_pay_section.h"

#include "messages/settings_msg.h"
#include "net/api/server_addresses.h"
#include "ui/frame/kv_message_line.h"
#include "ui/settings/my_page_parts.h"
#include "util/app/url_opener.h"
#include "util/json/json.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

FeePaySection::FeePaySection(const MyPageOps& ops, QWidget* parent)
    : MyPageSection(QStringLiteral("feePay"), QStringLiteral("会費のお支払い"), parent), _ops(ops),
      _status(my_page_parts::text(QStringLiteral("（読み込み中…）"))), _ready(new QWidget), _registered(nullptr),
      _cardLabel{}, _page(nullptr), _remove(nullptr)
{
    _status->setObjectName(QStringLiteral("status"));
    column()->addWidget(_status);
    column()->addWidget(_ready);

    auto* ready = new QVBoxLayout(_ready);
    ready->setContentsMargins(0, 0, 0, 0);
    ready->setSpacing(8);
    auto* rows = new QGridLayout;
    rows->setColumnStretch(2, 1);
    // Just the value label is kept, since this row stays visible; the card row is kept whole so
    // that redraw() can hide it.
    _registered = my_page_parts::addValueRow(rows, QStringLiteral("カードのご登録"), QString()).value;
    _cardLabel = my_page_parts::addValueRow(rows, QStringLiteral("ご登録のカード"), QString());
    ready->addLayout(rows);

    _page = my_page_parts::button(QStringLiteral("カードを登録する"));
    // A fixed name, because redraw() changes the text after which button() named it.
    _page->setObjectName(QStringLiteral("cardPage"));
    _remove = my_page_parts::button(QStringLiteral("カードを削除する"));
    connect(_page, &QPushButton::clicked, this, [this] { openCardPage(); });
    connect(_remove, &QPushButton::clicked, this, [this] { removeCard(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(_page);
    buttons->addWidget(_remove);
    buttons->addStretch(1);
    ready->addLayout(buttons);
    ready->addWidget(message());
    ready->addWidget(my_page_parts::note(SettingsMsg::cardNumberNote(server_addresses::paymentProvider())));
    ready->addWidget(my_page_parts::note(
        QStringLiteral("※会費の払い方（月払い・年払い）の変更は、ホームページの［登録内容の確認と変更］からお願いします")));
    redraw();
}

void FeePaySection::load()
{
    if (!_ops.onFeePayState)
        return;
    _ops.onFeePayState().onDone(this, [this](const Outcome<std::optional<KvFeeCredit>>& read) {
        if (!my_page_parts::pageShown(this))
            return;
        // Set for a failed read too, so the status goes from loading to cannot-read.
        _loaded = true;
        const std::optional<KvFeeCredit> previous = _state;
        _state = answerOf(read);
        // Needs two readable answers that differ, such as registered false and then true; the
        // first read has no previous one and stops nothing.
        if (previous && _state && previous->registered != _state->registered) {
            _watch.cancel();
            message()->clearMessage();
        }
        redraw();
    });
}

void FeePaySection::stop()
{
    // A read still under way is not cancelled; its answer is dropped by the pageShown test in
    // load().
    _watch.cancel();
}

void FeePaySection::openCardPage()
{
    if (!_ops.onFeePayPage || _busy)
        return;
    _busy = true;
    message()->clearMessage();
    redraw();
    _ops.onFeePayPage().onDone(this, [this](const Outcome<std::optional<Json>>& asked) {
        if (!my_page_parts::pageShown(this))
            return;
        const std::optional<Json> answer = answerOf(asked);
        const std::optional<QString> address = my_page_answers::cardPageAddress(answer);
        // Without an address the same answer tells why; a failed request arrives here as none.
        if (!address) {
            finishPage(my_page_answers::cardPageRefusal(answer), false);
            return;
        }
        // Only through the program's opener, which hands on nothing but https and mailto.
        const QUrl url(*address, QUrl::StrictMode);
        // StrictMode refuses a malformed address instead of repairing it, and the member sees the
        // note for a page that did not open.
        if (!url.isValid()) {
            finishPage(my_page_answers::cardPageOpened(false), false);
            return;
        }
        gOpenUrl(url).onDone(this, [this](const Outcome<bool>& opened) {
            const bool ok = opened.ok() && opened.value();
            finishPage(my_page_answers::cardPageOpened(ok), ok);
        });
    });
}

void FeePaySection::finishPage(const my_page_answers::SectionNote& note, bool opened)
{
    if (!my_page_parts::pageShown(this))
        return;
    _busy = false;
    my_page_parts::show(message(), note);
    if (opened)
        startWatch();
    redraw();
}

void FeePaySection::startWatch()
{
    _ticks = 0;
    _watch = Clock::current().periodic(watchEveryMs, this, [this] {
        // Ticks 1 to 120 read the state and the 121st ends the watch: 120 times 5 s is about 10
        // minutes.
        if (!my_page_parts::pageShown(this) || ++_ticks > watchAtMost) {
            _watch.cancel();
            return;
        }
        load();
    });
}

void FeePaySection::removeCard()
{
    if (!_ops.onFeePayRemove)
        return;
    confirmThenSend(QStringLiteral("カードの削除"),
                    QStringLiteral("ご登録のカードを削除しますか？\n削除すると、会費のお引き落としができなくなります。"),
                    QStringLiteral("削除する"), _ops.onFeePayRemove, [this](const std::optional<Json>& answer) {
                        // The state is read again whatever the answer was, so the rows follow the
                        // service.
                        my_page_parts::show(message(), my_page_answers::cardRemoveAnswer(answer));
                        load();
                    });
}

void FeePaySection::redraw()
{
    const bool ready = _loaded && _state && _state->ready;
    _ready->setVisible(ready);
    _status->setVisible(!ready);
    // Until the first answer the text says loading. After it, a missing state or an empty note
    // gives the general text, otherwise the state's own note is shown.
    if (!_loaded)
        _status->setText(QStringLiteral("（読み込み中…）"));
    else if (!_state || _state->note.isEmpty())
        _status->setText(SettingsMsg::cannotRead());
    else
        _status->setText(_state->note);
    if (!ready)
        return;
    const bool registered = _state->registered;
    _registered->setText(registered ? QStringLiteral("あり") : QStringLiteral("なし"));
    const bool labelled = registered && !_state->label.isEmpty();
    _cardLabel.setVisible(labelled);
    _cardLabel.value->setText(_state->label);
    _page->setText(registered ? QStringLiteral("カードを登録し直す") : QStringLiteral("カードを登録する"));
    _page->setEnabled(!_busy);
    _remove->setVisible(registered);
    _remove->setEnabled(!_busy);
}
