/*
 * Builds a framed price strip as a fresh tree of widgets and returns its outer host. The host's
 * column holds the bordered box and, below it, the optional note. Every widget hangs under the
 * host through its layouts, so whoever places or deletes the host takes the whole tree with it.
 * Nothing is kept between calls.
 */
#include "ui/lesson/total_banner.h"

#include "ui/frame/kv_theme.h"
#include "ui/lesson/lesson_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr quint32 kBannerBack = 0xFFFFF7F7;
constexpr quint32 kBannerInk = 0xFF8B1A1A;
constexpr quint32 kBannerAmount = 0xFFC00000;

}  // namespace

QWidget* lesson_logic_227::totalBanner(const QString& amountText, const QString& note)
{
    using kv_theme::css;
    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("totalBannerHost"));
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(4);
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("totalBanner"));
    // The #totalBanner selector keeps the border on the box itself. A rule without a selector
    // would also apply to the labels inside, and each would get a frame of its own.
    box->setStyleSheet(QStringLiteral("#totalBanner { background: %1; border: 2px solid %2; border-radius: 3px; }")
                           .arg(css(kBannerBack), css(kBannerInk)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 6, 10, 6);
    auto* label = new QLabel(QStringLiteral("お支払総額"));
    label->setObjectName(QStringLiteral("totalLabel"));
    QFont labelFont = label->font();
    labelFont.setBold(true);
    label->setFont(labelFont);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(css(kBannerInk)));
    auto* amount = new QLabel(amountText);
    amount->setObjectName(QStringLiteral("totalAmount"));
    QFont amountFont = amount->font();
    amountFont.setPointSize(24);
    amountFont.setBold(true);
    amount->setFont(amountFont);
    amount->setStyleSheet(QStringLiteral("color: %1;").arg(css(kBannerAmount)));
    row->addWidget(label, 0, Qt::AlignBottom);
    row->addStretch(1);
    row->addWidget(amount, 0, Qt::AlignBottom);
    column->addWidget(box);
    // Without a note the column ends at the box, so no empty line takes up height.
    if (!note.isEmpty()) {
        QWidget* under = lesson_kit::note(note, 12, false, lesson_kit::kGrey);
        under->setObjectName(QStringLiteral("totalNote"));
        column->addWidget(under);
    }
    return host;
}
