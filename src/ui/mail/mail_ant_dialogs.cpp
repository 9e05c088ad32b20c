/*
 * Asks the anticipation editor's questions in a dialog and answers with the index of the pressed
 * button, so the caller gets a number even when nobody chose.
 */
#include "ui/mail/mail_ant_dialogs.h"

#include "ui/frame/kv_dialog.h"

#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;

MailGameScreenState::Ask mailAntAsk(QWidget* context)
{
    QPointer<QWidget> where(context);
    return [where](const MailGameScreenState::AntAsk& ask) -> Pending<int> {
        // With the page gone there is nothing to open over, so the answer is 0 at once.
        if (!where)
            return Pending<int>::resolved(0);
        auto* dialog = new KvDialogOf<int>(ask.title, KvDialog::Outside::closes);
        if (ask.warn) {
            auto* text = new QLabel(ask.text);
            text->setWordWrap(true);
            text->setStyleSheet(u"color: #B71C1C; font-weight: bold;"_s);
            dialog->setContent(text);
        } else {
            dialog->setText(ask.text);
        }
        // Each button's result is its place in the list; with three buttons the last, index 2, is
        // the filled one.
        for (int i = 0; i < ask.buttons.size(); ++i)
            dialog->addButton(ask.buttons.at(i), i,
                              i == ask.buttons.size() - 1 ? KvDialog::Button::filled : KvDialog::Button::text);
        return dialog->open(where).map(where.data(), [](const std::optional<int>& answer) { return answer.value_or(0); });
    };
}
