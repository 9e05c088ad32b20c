/*
 * Lays out a row of category toggles above a row of step buttons, both acting on one
 * ReviewScreenState. A toggle writes its category into the state's _delCat and repaints the box; a
 * step button passes a signed count to _delRestore, which reads _delCat to pick the log entries it
 * moves. The box keeps no selection of its own, so render() has to run again if _delCat changes
 * from elsewhere. The state is held by reference and must outlive the box.
 */
#include "ui/study/review_del_restore_box.h"

#include "ui/study/kt_button.h"
#include "ui/study/review_screen_state.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString kSlate = QColor::fromRgba(KtButton::kNavigation).name();

// `_toggleBtn`: a small rounded toggle, filled slate with white text when selected.
QPushButton* delToggle(const QString& label, QWidget* parent)
{
    // "&" would mark a shortcut.
    auto* toggle = new QPushButton(QString(label).replace(u'&', u"&&"_s), parent);
    // The unescaped label is kept here because the button text has its ampersand doubled: 英字&&印
    // would never equal _delCat in render().
    toggle->setProperty("cat", label);
    toggle->setCursor(Qt::PointingHandCursor);
    QFont font = toggle->font();
    font.setPointSize(11);
    font.setBold(true);
    toggle->setFont(font);
    return toggle;
}

}  // namespace

ReviewDelRestoreBox::ReviewDelRestoreBox(ReviewScreenState& state, QWidget* parent) : QWidget(parent), _state(state)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* toggles = new QHBoxLayout;
    toggles->setSpacing(4);
    for (const QString& cat : {u"着点"_s, u"英字"_s, u"英字&印"_s, u"印"_s}) {
        QPushButton* toggle = delToggle(cat, this);
        connect(toggle, &QPushButton::clicked, this, [this, cat] {
            _state._delCat = cat;
            render();
        });
        _toggles.append(toggle);
        toggles->addWidget(toggle);
    }
    toggles->addStretch(1);
    column->addLayout(toggles);

    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    auto* caption = new QLabel(u"削除と復活"_s, this);
    caption->setStyleSheet(u"border: 1px solid %1; border-radius: 3px; padding: 2px 6px; color: %1;"_s.arg(kSlate));
    line->addWidget(caption);
    // The sign gives the direction. _delRestore stops when it runs out of matching entries, so
    // 9999 means all of them for a log with no more than that many.
    const QList<std::pair<QString, int>> deletes = {{u"|"_s, -9999}, {u"<<"_s, -5}, {u"<"_s, -1}};
    const QList<std::pair<QString, int>> restores = {{u">"_s, 1}, {u">>"_s, 5}, {u"|"_s, 9999}};
    for (const auto& [label, n] : deletes)
        line->addWidget(ktButton(label, KtButton::kDelete, [this, n = n] { _state._delRestore(n); }, this), 1);
    for (const auto& [label, n] : restores)
        line->addWidget(ktButton(label, KtButton::kNavigation, [this, n = n] { _state._delRestore(n); }, this), 1);
    column->addLayout(line);
    render();
}

// Fills the toggle whose category equals _delCat and leaves the others white; if nothing matches,
// all are white.
void ReviewDelRestoreBox::render()
{
    for (QAbstractButton* toggle : std::as_const(_toggles)) {
        const bool on = toggle->property("cat").toString() == _state._delCat;
        toggle->setStyleSheet(
            u"QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 10px; padding: 2px 10px; }"_s
                .arg(on ? kSlate : u"white"_s, on ? u"white"_s : kSlate, kSlate));
    }
}
