#pragma once

#include "util/async/pending.h"

#include <QList>
#include <QString>

#include <optional>

class QWidget;

// What the walk-in dialog offers: the teacher, the slot's minute choices and fees, whether
// the member has a card registered, and the choice it opens with.
struct WalkinOffer {
    QString teacher;
    QList<qint64> minuteChoices;
    bool credit = false;
    qint64 feeBase = 0;
    qint64 feePer10 = 0;
    std::optional<qint64> feeComment;  // none: the slot offers no commentary
    qint64 minutes = 0;
    bool withComment = false;
};

// How the dialog closed with an answer: applying with the choice shown, or asking for the
// card page. Any other way out (やめる, a tap outside, the lobby leaving) answers none.
struct WalkinAnswer {
    enum class Kind { apply, card } kind = Kind::apply;
    qint64 minutes = 0;
    bool withComment = false;
};

namespace lobby_walkin {

// The dialog "対局のお申込み（指導対局）" over the page of `context`; it redraws its price
// and rows whenever a choice changes. Commentary is never chosen without a fee.
Pending<std::optional<WalkinAnswer>> showWalkinDialog(QWidget* context, WalkinOffer offer);

// One row of the dialog: the label at 13 pt in a column 120 wide, the control at its
// right with the hint under it in small grey text when there is one.
QWidget* _applyRow(const QString& label, QWidget* control, const QString& hint = {});

}  // namespace lobby_walkin
