#pragma once

#include "net/mail/mail_room_rules.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of the mail room's right button bar: which buttons show, which act, the play
// button's label, the two menus and their place, and the kind whose conditions the room
// works on.
namespace mail_room_screen {

// The sent box's selected message of a game with a record, in negotiation or not; never
// while a queue row is selected.
bool mailSentEndgameRow(MailBoxKind box, const MailQueueValue* selectedDraft, const MailMessage* selected);
bool mailSentGameRow(MailBoxKind box, const MailQueueValue* selectedDraft, const MailMessage* selected);
// The inbox's selected message carries reference diagrams.
bool mailInboxRefsRow(MailBoxKind box, const MailQueueValue* selectedDraft, const MailMessage* selected);
// "対局", "再生" or "戻る".
QString playButtonLabelFor(MailBoxKind box, bool sentEndgameRow, bool sentGameRow);
bool mailPlayEnabled(MailBoxKind box, bool finishedSelected, const MailQueueValue* selectedDraft,
                     const MailMessage* selected);

// The kind whose match conditions the room edits and shows; none when no kind serves.
std::optional<QString> condsKindOf(const std::optional<QString>& kindTab, const QStringList& allowed);
std::optional<QString> condsRoomLabel(const std::optional<QString>& kindTab, const QStringList& allowed);
bool mailShowRukanoHome(const std::optional<QString>& kindTab);

// 小 10.5, 普通 13, 大 16, 特大 20; 13 for any other label.
qreal mailFontSizeOf(const QString& label);
// The body followed directly by the phrase.
QString mailAppendText(const QString& text, const QString& addition);
inline const QStringList& mailFontLabels()
{
    static const QStringList labels{QStringLiteral("小"), QStringLiteral("普通"), QStringLiteral("大"),
                                    QStringLiteral("特大")};
    return labels;
}
const QStringList& mailPhrases();

// Whether 話 and ※ fit in the bar's first row, after 送信.
bool mailMenusInFirstRow(qreal width, bool sixButtons, bool touchPadded, bool homeShown);

// One button of the bar as the state gives it.
enum class MailBarKey { settings, conds, show, play, review, send, talk, font, home, trash, leave };
struct MailBarButton {
    MailBarKey key;
    QString label;  // the face text; the tooltip for icons
    bool enabled = false;

    friend bool operator==(const MailBarButton&, const MailBarButton&) = default;
};
struct MailBarInputs {
    MailBoxKind box = MailBoxKind::inbox;
    std::optional<QString> kindTab;
    QStringList allowed;
    bool sending = false;
    bool queueEmpty = true;
    bool finishedSelected = false;
    const MailQueueValue* selectedDraft = nullptr;
    const MailMessage* selected = nullptr;
};
// The buttons shown, in the bar's order.
QList<MailBarButton> rightButtonsOf(const MailBarInputs& in);

}  // namespace mail_room_screen
