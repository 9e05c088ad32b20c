/*
 * Builds the dialog in which a member applies for a walk-in lesson, with its price, its teacher
 * and the choices of time and commentary. showWalkinDialog puts the offer in shared storage; the
 * content writes each choice into it and redraws from it, and the closing step reads the same
 * storage to form the answer. The buttons close with a WalkinClose, which becomes a WalkinAnswer
 * or none. Without a registered card the apply button is still shown but disabled, and a button
 * for the card page joins it.
 */
#include "ui/lobby/lobby_walkin_dialog.h"

#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_retire.h"
#include "ui/lesson/lesson_kit.h"
#include "ui/lesson/lesson_screen_state.h"
#include "ui/lesson/total_banner.h"
#include "util/lesson/lesson_logic_227.h"
#include "util/lesson/lesson_prices.h"
#include "util/lesson/lesson_reserve_texts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr quint32 kWalkinRed = 0xFFD32F2F;
constexpr int kWalkinWidth = 460;

// What each button closes the dialog with. A close without a button brings no value at all, and
// showWalkinDialog treats that like no.
enum class WalkinClose { no, apply, card };

// The dialog's content: redrawn from the offer whenever a choice changes.
class WalkinContent : public QWidget {
public:
    explicit WalkinContent(std::shared_ptr<WalkinOffer> offer) : _offer(std::move(offer))
    {
        _column = new QVBoxLayout(this);
        _column->setContentsMargins(0, 0, 0, 0);
        _column->setSpacing(0);
        _fill();
    }

private:
    // Runs from the handlers of the two drop-downs. The old rows must be retired before _fill
    // appends, since both work on the same column and the new rows would otherwise be retired with
    // them.
    void _redraw()
    {
        // The drop-down that changed is still inside its own signal: it goes later.
        kvRetire(_column);
        _fill();
    }

    void _fill()
    {
        const WalkinOffer& o = *_offer;
        const qint64 total = lesson_logic_227::lessonPrice(o.feeBase, o.feeComment, o.feePer10, o.minutes, o.withComment);
        _column->addWidget(lesson_logic_227::totalBanner(
            lesson_logic_227::reserveTotalText(total),
            lesson_logic_227::reserveBreakdownText(o.feeBase, o.feeComment, o.feePer10, o.minutes, o.withComment)));
        _column->addWidget(lobby_walkin::_applyRow(QStringLiteral("先生"), lesson_kit::note(o.teacher, 13)));

        auto* minutes = new QComboBox;
        minutes->setObjectName(QStringLiteral("walkinMinutes"));
        for (const qint64 m : o.minuteChoices)
            minutes->addItem(QString::number(m) + QStringLiteral("分"));
        minutes->setCurrentIndex(int(o.minuteChoices.indexOf(o.minutes)));
        // The activated signal comes from the member's own picks, so setting the index while the
        // rows are filled cannot start another redraw.
        connect(minutes, &QComboBox::activated, this, [this](int index) {
            if (index < 0 || index >= _offer->minuteChoices.size())
                return;
            _offer->minutes = _offer->minuteChoices.at(index);
            _redraw();
        });
        _column->addWidget(lobby_walkin::_applyRow(QStringLiteral("持時間"), minutes,
                                                   QStringLiteral("10分きざみ・この指導枠の最大までお選びいただけます。")));

        auto* comment = new QComboBox;
        comment->setObjectName(QStringLiteral("walkinComment"));
        comment->addItem(QStringLiteral("なし"));
        if (o.feeComment)
            comment->addItem(QStringLiteral("あり") + QStringLiteral("（＋") + lesson_logic_227::moneyText(*o.feeComment)
                             + QStringLiteral("）"));
        // The second entry exists only when there is a fee, so both conditions are tested;
        // withComment alone could point past the end of the list.
        comment->setCurrentIndex(o.withComment && o.feeComment ? 1 : 0);
        connect(comment, &QComboBox::activated, this, [this](int index) {
            _offer->withComment = index == 1 && _offer->feeComment.has_value();
            _redraw();
        });
        _column->addWidget(lobby_walkin::_applyRow(QStringLiteral("解説"), comment));
        _column->addWidget(lobby_walkin::_applyRow(QStringLiteral("お支払いの方法"),
                                                   lesson_kit::note(QStringLiteral("クレジット（その場対局はクレジットのみ）"), 13)));
        if (!o.credit) {
            _column->addSpacing(6);
            _column->addWidget(lesson_kit::note(
                QStringLiteral("その場の指導対局は、クレジットのみでございます。お申し込みには、カードのご登録が必要でございます。"),
                12, true, kWalkinRed));
        }
        _column->addSpacing(6);
        _column->addWidget(lesson_kit::note(
            QStringLiteral("お代は、両者が［確認］を押されたあとに頂戴いたします。カードが通らなかったときは、対局は始まりません。"),
            11, false, lesson_kit::kGrey));
    }

    std::shared_ptr<WalkinOffer> _offer;
    QVBoxLayout* _column;
};

}  // namespace

namespace lobby_walkin {

QWidget* _applyRow(const QString& label, QWidget* control, const QString& hint)
{
    return lesson_kit::labelledRow(label, control, hint, 120, false, 0);
}

Pending<std::optional<WalkinAnswer>> showWalkinDialog(QWidget* context, WalkinOffer offer)
{
    // Commentary without a fee is never on offer, whatever the caller started with.
    offer.withComment = offer.withComment && offer.feeComment.has_value();
    // Read before the offer is moved into the shared copy, because the button set-up below still
    // needs it.
    const bool credit = offer.credit;
    auto shown = std::make_shared<WalkinOffer>(std::move(offer));
    auto* dialog = new KvDialogOf<WalkinClose>(QStringLiteral("対局のお申込み（指導対局）"), KvDialog::Outside::closes);
    auto* content = new WalkinContent(shown);
    // Without a window to measure, the width is worked out as for one of 460 + 80 = 540.
    const int window = context && context->window() ? context->window()->width() : kWalkinWidth + 80;
    content->setFixedWidth(LessonScreen227State::_dlgWidth(window, kWalkinWidth));
    dialog->setContent(content);
    dialog->addButton(QStringLiteral("やめる"), WalkinClose::no);
    if (!credit)
        dialog->addButton(QStringLiteral("カードを登録する"), WalkinClose::card);
    QPushButton* apply = dialog->addButton(QStringLiteral("この内容で申し込む"), WalkinClose::apply, KvDialog::Button::filled);
    // With no card the member can still change the choices and see the price, but the dialog can
    // end only in the card page or in no answer.
    apply->setEnabled(credit);
    // The mapping is bound to the application object instead of the page, so it does not depend on
    // the page's life. The lambda shares the offer with the content and so reads the choice as it
    // stood at the close, even if the content widget is gone by then.
    return dialog->open(context).map(QCoreApplication::instance(),
                                     [shown](const std::optional<WalkinClose>& closed) -> std::optional<WalkinAnswer> {
                                         if (!closed || *closed == WalkinClose::no)
                                             return std::nullopt;
                                         if (*closed == WalkinClose::card)
                                             return WalkinAnswer{WalkinAnswer::Kind::card, 0, false};
                                         return WalkinAnswer{WalkinAnswer::Kind::apply, shown->minutes, shown->withComment};
                                     });
}

}  // namespace lobby_walkin
