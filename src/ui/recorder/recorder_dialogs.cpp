/*
 * Asks the user for a decision and hands the answer back; nothing here sends anything or touches
 * the game. The finish dialog works on its own copy of the form: picking a way changes the form's
 * key, the winner row is set again from the form, and 確認 reads the answer out of it. The two
 * yes-or-no questions share one helper and differ only in their texts.
 */
#include "ui/recorder/recorder_dialogs.h"

#include "messages/rec_msg.h"
#include "net/game/rec_logic_324.h"
#include "ui/frame/kv_dialog.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace recorder_dialogs {

namespace {

// The finish dialog: its choices follow the form, which answers 確認.
class FinishDialog : public KvDialogOf<FinishAnswer> {
public:
    explicit FinishDialog(const RecFinishForm& form)
        : KvDialogOf<FinishAnswer>(u"コルヴァン － 終局（決まり方）"_s, KvDialog::Outside::closes), _form(form)
    {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        auto* ways = new QButtonGroup(content);
        for (const rec_logic_324::RecFinishKey& way : rec_logic_324::recFinishKeys()) {
            auto* choice = new QRadioButton(way.label);
            choice->setObjectName(way.key);
            // Which ways can be picked is settled once, from the starting form, and does not
            // change with later picks.
            choice->setEnabled(_form.rowEnabled(way.key));
            choice->setChecked(way.key == _form.key);
            ways->addButton(choice);
            column->addWidget(choice);
            // Connected after the first setChecked, because _showWinner needs the winner row and
            // that is made further down. A change of way also signals the button turned off, which
            // is skipped.
            QObject::connect(choice, &QRadioButton::toggled, this, [this, key = way.key](bool on) {
                if (!on)
                    return;
                _form.key = key;
                _showWinner();
            });
        }

        _winnerRow = new QWidget;
        auto* winnerLine = new QHBoxLayout(_winnerRow);
        winnerLine->setContentsMargins(0, 6, 0, 6);
        winnerLine->addWidget(new QLabel(u"勝った方："_s));
        auto* winners = new QButtonGroup(_winnerRow);
        _black = new QRadioButton(u"黒"_s);
        _white = new QRadioButton(u"白"_s);
        for (QRadioButton* side : {_black, _white}) {
            winners->addButton(side);
            winnerLine->addWidget(side);
            QObject::connect(side, &QRadioButton::toggled, this, [this, side](bool on) {
                // _showWinner checks a button for a fixed winner too, and that must not replace
                // the user's own choice. If 白 was picked and the next way fixes 黒, the form's
                // winner stays "white".
                if (on && !_form.winnerFixed())
                    _form.winner = side == _black ? u"black"_s : u"white"_s;
            });
        }
        winnerLine->addStretch(1);
        column->addWidget(_winnerRow);

        auto* note = new QLabel(_form.note());
        note->setWordWrap(true);
        column->addWidget(note);
        setContent(content);
        // Called once the row sits inside the content: a widget made visible without a parent
        // would open as its own window.
        _showWinner();

        addActionButton(u"取消"_s, Button::text, [this] { dismiss(); });
        addActionButton(u"確認"_s, Button::filled, [this] { finish(FinishAnswer{_form.key, _form.answerWinner()}); });
    }

private:
    void _showWinner()
    {
        _winnerRow->setVisible(_form.winnerShown());
        const bool fixed = _form.winnerFixed();
        (_form.winnerNow() == u"black" ? _black : _white)->setChecked(true);
        _black->setEnabled(!fixed);
        _white->setEnabled(!fixed);
    }

    RecFinishForm _form;
    QWidget* _winnerRow = nullptr;
    QRadioButton* _black = nullptr;
    QRadioButton* _white = nullptr;
};

// The answer is true for `yes`, false for 取消 and empty for a tap outside, so a caller must test
// for both a value and its truth.
Pending<std::optional<bool>> question(QWidget* context, const QString& title, const QString& text,
                                      const QString& yes)
{
    auto* dialog = new KvDialogOf<bool>(title, KvDialog::Outside::closes);
    dialog->setText(text);
    dialog->addButton(u"取消"_s, false);
    dialog->addButton(yes, true, KvDialog::Button::filled);
    return dialog->open(context);
}

}  // namespace

Pending<std::optional<FinishAnswer>> finish(QWidget* context, const RecFinishForm& form)
{
    return (new FinishDialog(form))->open(context);
}

Pending<std::optional<bool>> unpause(QWidget* context, qint64 seconds)
{
    return question(context, u"コルヴァン － 休憩の取り消し（確認）"_s,
                    RecMsg::unpauseConfirmText(rec_logic_324::recClockText(seconds)), u"数える"_s);
}

Pending<std::optional<bool>> confirmFinal(QWidget* context, const QString& text)
{
    return question(context, u"コルヴァン － 結果の確定（確認）"_s, text, u"確定"_s);
}

}  // namespace recorder_dialogs
