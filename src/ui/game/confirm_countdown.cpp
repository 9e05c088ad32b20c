/*
 * Asks a yes-or-no question that answers itself when time runs out. The dialog counts down on a
 * one-second timer and finishes with a bool, from a button or from the last tick. The function
 * that opens it turns that outcome into a ConfirmResult, adding the whole seconds passed since
 * opening, and resolves the promise whose pending side the caller already holds.
 */
#include "ui/game/confirm_countdown.h"

#include "ui/frame/kv_dialog.h"
#include "util/async/clock.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr quint32 kCountdownDark = 0xDE000000;  // black at 87 %
constexpr quint32 kCountdownRed = 0xFFD32F2F;
constexpr int kCountdownRedFrom = 5;

// The question with its countdown line; it answers no when the count is over.
class ConfirmCountdownDialog : public KvDialogOf<bool> {
public:
    ConfirmCountdownDialog(const QString& message, int seconds)
        : KvDialogOf<bool>(QString(), Outside::staysOpen), _remaining(seconds), _left(new QLabel)
    {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto* question = new QLabel(message);
        question->setTextFormat(Qt::PlainText);
        question->setWordWrap(true);
        column->addWidget(question);
        QFont bold = _left->font();
        bold.setBold(true);
        _left->setFont(bold);
        column->addWidget(_left);
        setContent(content);
        addButton(QStringLiteral("いいえ(N)"), false);
        addButton(QStringLiteral("はい(Y)"), true, Button::filled);
        showRemaining();
        _tick = Clock::current().periodic(1000, this, [this] { tick(); });
    }

private:
    // With 3 seconds the line shows 3 at opening, 2 after the first tick and 1 after the second;
    // the third tick answers no, so 0 is not shown. A start of 0 or less answers no at the first
    // tick.
    void tick()
    {
        // A tick that comes after a button has closed the dialog must not answer a second time.
        if (!isOpen())
            return;
        if (_remaining > 1) {
            --_remaining;
            showRemaining();
            return;
        }
        _tick.cancel();
        finish(false);
    }

    void showRemaining()
    {
        _left->setText(QStringLiteral("残り ") + QString::number(_remaining) + QStringLiteral(" 秒"));
        QPalette palette = _left->palette();
        // 6 is still dark, 5 is the first red number.
        palette.setColor(QPalette::WindowText,
                         QColor::fromRgba(_remaining > kCountdownRedFrom ? kCountdownDark : kCountdownRed));
        _left->setPalette(palette);
    }

    int _remaining;
    QLabel* _left;
    Timer _tick;
};

}  // namespace

Pending<ConfirmResult> showConfirmCountdown(QWidget* context, int seconds, const QString& message, bool alignTop)
{
    const qint64 openedAt = Clock::current().monotonicMs();
    auto* dialog = new ConfirmCountdownDialog(message, seconds);
    dialog->setAlignTop(alignTop);
    Promise<ConfirmResult> answer;
    // The answer outlives the dialog: it is bound to the program, not to a screen.
    dialog->open(context).onDone(QCoreApplication::instance(), [answer, openedAt](const Outcome<std::optional<bool>>& o) {
        // Only an explicit yes counts: a failed outcome, or an empty optional from a dialog closed
        // without an answer, compares unequal to true and becomes no.
        const bool yes = o.ok() && o.value() == true;
        // Integer division drops the part second: 2999 ms gives 2.
        const int elapsed = int((Clock::current().monotonicMs() - openedAt) / 1000);
        answer.resolve(ConfirmResult{yes, elapsed});
    });
    return answer.pending();
}
