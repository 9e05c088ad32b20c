/*
 * Derives the mail room's right button bar, and a few label, font and phrase choices, purely from
 * the values passed in. The rules meet in rightButtonsOf, which sorts the selected row into a
 * negotiation, game or reference row, takes the play button's label and state from that, and lists
 * the buttons in order. The kind whose conditions apply is settled in condsKindOf alone; the room
 * label follows from it, and the 条件 and 表示 buttons act only when there is such a label.
 */
#include "net/mail/mail_room_bar.h"

using namespace Qt::StringLiterals;

namespace mail_room_screen {

namespace {

// Shared by the two sent-row tests, which split its rows on the status "negotiation" and so can't
// both be true for one message.
bool sentRecordRow(MailBoxKind box, const MailQueueValue* selectedDraft, const MailMessage* selected)
{
    return box == MailBoxKind::sent && !selectedDraft && selected && selected->hasKifu && selected->gameId > 0;
}

// Another kind of draft makes std::get_if answer null, so only a move draft outside the endgame
// passes.
bool playableDraft(const MailQueueValue* draft)
{
    const auto* move = draft ? std::get_if<MailMoveDraft>(draft) : nullptr;
    return move && !move->endgame;
}

}  // namespace

bool mailSentEndgameRow(MailBoxKind box, const MailQueueValue* selectedDraft, const MailMessage* selected)
{
    return sentRecordRow(box, selectedDraft, selected) && selected->gameStatus == QLatin1String("negotiation");
}

bool mailSentGameRow(MailBoxKind box, const MailQueueValue* selectedDraft, const MailMessage* selected)
{
    return sentRecordRow(box, selectedDraft, selected) && selected->gameStatus != QLatin1String("negotiation");
}

bool mailInboxRefsRow(MailBoxKind box, const MailQueueValue* selectedDraft, const MailMessage* selected)
{
    return box == MailBoxKind::inbox && !selectedDraft && selected && selected->refsNo > 0;
}

// The row tests must come before the box test: a sent row with a record gets 対局 or 再生, and only
// the remaining sent rows fall through to 戻る.
QString playButtonLabelFor(MailBoxKind box, bool sentEndgameRow, bool sentGameRow)
{
    if (sentEndgameRow)
        return u"対局"_s;
    if (sentGameRow || box == MailBoxKind::finished)
        return u"再生"_s;
    if (box == MailBoxKind::sent)
        return u"戻る"_s;
    return u"対局"_s;
}

bool mailPlayEnabled(MailBoxKind box, bool finishedSelected, const MailQueueValue* selectedDraft,
                     const MailMessage* selected)
{
    switch (box) {
    case MailBoxKind::finished:
        return finishedSelected;
    case MailBoxKind::trash:
        return false;
    case MailBoxKind::inbox:
    case MailBoxKind::sent:
        break;
    }
    // Only the inbox and the sent box get here. A playable draft suffices without a message; a
    // message needs both a record and a positive game id.
    return playableDraft(selectedDraft) || (selected && selected->hasKifu && selected->gameId > 0);
}

std::optional<QString> condsKindOf(const std::optional<QString>& kindTab, const QStringList& allowed)
{
    if (kindTab == u"ranking"_s && allowed.contains(u"ranking"_s))
        return u"ranking"_s;
    const QStringList candidates = seekKindCandidates(allowed);
    if (candidates.isEmpty())
        return std::nullopt;
    // A tab outside the candidates falls back to the first one, so the resulting kind can differ
    // from the tab shown.
    if (kindTab && candidates.contains(*kindTab))
        return kindTab;
    return candidates.first();
}

std::optional<QString> condsRoomLabel(const std::optional<QString>& kindTab, const QStringList& allowed)
{
    const std::optional<QString> kind = condsKindOf(kindTab, allowed);
    if (!kind)
        return std::nullopt;
    if (*kind == u"ranking"_s)
        return u"ルカノ"_s;
    return *kind == u"friendly"_s ? u"交遊メール対局"_s : u"自由メール対局"_s;
}

bool mailShowRukanoHome(const std::optional<QString>& kindTab)
{
    return kindTab == u"ranking"_s;
}

qreal mailFontSizeOf(const QString& label)
{
    if (label == u"小"_s)
        return 10.5;
    if (label == u"大"_s)
        return 16;
    if (label == u"特大"_s)
        return 20;
    return 13;
}

QString mailAppendText(const QString& text, const QString& addition)
{
    return text + addition;
}

const QStringList& mailPhrases()
{
    static const QStringList phrases{u"よろしくお願いします。"_s, u"ありがとうございました。"_s, u"お早うございます。"_s,
                                     u"今日は！"_s,               u"今晩は！"_s,                 u"初めまして。"_s,
                                     u"暫くです。"_s,             u"さようなら。"_s,             u"お休みなさい。"_s,
                                     u"失礼します。"_s};
    return phrases;
}

// The width is summed in the order of the bar. Five untouched-size buttons without home need 5*44
// + 3*5 + 85 + 0 + 38 + 4 + 44 = 406; the home button adds 38 + 4, making 448. rightButtonsOf
// lists five buttons up to 送信, or six with 検討.
bool mailMenusInFirstRow(qreal width, bool sixButtons, bool touchPadded, bool homeShown)
{
    const qreal n = sixButtons ? 6 : 5;
    const qreal b = touchPadded ? 48 : 44;
    const qreal c = touchPadded ? 48 : 38;
    const qreal h = homeShown ? c + 4 : 0;
    return width >= n * b + 3 * n + 85 + h + c + 4 + b;
}

QList<MailBarButton> rightButtonsOf(const MailBarInputs& in)
{
    const bool condsOk = condsRoomLabel(in.kindTab, in.allowed).has_value();
    const bool endgameRow = mailSentEndgameRow(in.box, in.selectedDraft, in.selected);
    const bool gameRow = mailSentGameRow(in.box, in.selectedDraft, in.selected);
    QList<MailBarButton> bar{
        {MailBarKey::settings, u"設定"_s, true},
        {MailBarKey::conds, u"条件"_s, condsOk},
        {MailBarKey::show, u"表示"_s, !in.sending && condsOk},
        {MailBarKey::play, playButtonLabelFor(in.box, endgameRow, gameRow),
         mailPlayEnabled(in.box, in.finishedSelected, in.selectedDraft, in.selected)},
    };
    // In the finished box 検討 stays in the bar and is disabled without a selection. Elsewhere it
    // appears only for a row that already implies a selected message, so only a running send
    // disables it.
    if (in.box == MailBoxKind::finished)
        bar << MailBarButton{MailBarKey::review, u"検討"_s, in.finishedSelected && !in.sending};
    else if (gameRow || mailInboxRefsRow(in.box, in.selectedDraft, in.selected))
        bar << MailBarButton{MailBarKey::review, u"検討"_s, !in.sending};
    bar << MailBarButton{MailBarKey::send, u"送信"_s, !in.queueEmpty && !in.sending}
        << MailBarButton{MailBarKey::talk, u"話"_s, true} << MailBarButton{MailBarKey::font, u"※"_s, true};
    if (mailShowRukanoHome(in.kindTab))
        bar << MailBarButton{MailBarKey::home, u"ルカノホーム"_s, true};
    bar << MailBarButton{MailBarKey::trash, u"ゴミ箱"_s, !in.sending}
        << MailBarButton{MailBarKey::leave, u"退室"_s, !in.sending};
    return bar;
}

}  // namespace mail_room_screen
