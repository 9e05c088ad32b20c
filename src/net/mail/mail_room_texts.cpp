/*
 * Builds the Japanese texts the mail room shows for message bodies, send queue notices, finished
 * games and fee days. It also decides whether a mail can be reported and fills the record header
 * of a game handed on for replay. The functions work from their arguments and shared constants and
 * keep no state, so they can be called in any order. The limits quoted in the texts are read from
 * mail_bounds, so changing a limit there changes the wording as well.
 */
#include "net/mail/mail_room_texts.h"

#include "engine/review_275.h"
#include "engine/sgf_writer.h"
#include "net/community/report_client_314.h"
#include "net/mail/mail_bounds.h"
#include "util/json/json.h"
#include "util/lobby/lobby_texts.h"

using namespace Qt::StringLiterals;

namespace mail_room_screen {

QString inboxPaneBody(const QList<MailMessage>& list, const MailMessage* selected)
{
    // The selected message is not looked up in the list, so it is shown even when the list is
    // empty.
    if (selected)
        return mailBodyShown(*selected);
    return list.isEmpty() ? QString() : mailBodyShown(list.first());
}

QString mailBodyShown(const MailMessage& m)
{
    if (!m.bodyCut)
        return m.body;
    // The figure is the bound, not a count of m.body: the note holds only if whatever sets bodyCut
    // cuts at kBodyChars.
    return m.body + u"\n\n（本文が長いため、はじめの"_s + QString::number(mail_bounds::kBodyChars)
        + u"字だけを表示しています）"_s;
}

QString mailBoxCutNotice(const QString& box, qsizetype shown, qsizetype dropped, bool games)
{
    const QString unit = games ? u"局"_s : u"通"_s;
    // dropped counts only the mails left out, so 200 shown and 50 dropped read as 250 in all;
    // mailQueueCutNotice is given the total itself.
    return box + u"は数が多いため、はじめの"_s + QString::number(shown) + unit + u"だけを表示しています（全"_s
        + QString::number(shown + dropped) + unit + u"）。"_s;
}

namespace {

QString queueBound()
{
    return QString::number(mail_bounds::kQueueItems);
}

}  // namespace

QString mailQueueFullText()
{
    return u"送信待ちは"_s + queueBound() + u"件までです。[送信]ボタンで送信してから、もう一度[保存]してください"_s;
}

QString mailQueueFullBoardNote()
{
    return u"送信待ちが"_s + queueBound() + u"件に達しています（[送信]ボタンで送信してください）。盤面は閲覧のみできます"_s;
}

QString mailQueueFullReturned(const MailMoveDraft& draft)
{
    const QString full = u"送信待ちが"_s + queueBound() + u"件に達しているため、"_s;
    // Tested before pass, since the advice differs: a proposal stays with its game and enters the
    // queue later, while a move or pass has to be made again.
    if (draft.endgame)
        return full + u"終局案を送信待ちに入れられませんでした。終局案は対局に残っていますので、送信待ちが減ると入ります"_s;
    const QString what = draft.pass ? u"パス"_s : u"着手"_s;
    return full + what + u"を保存できませんでした（相手方には送られていません）。[送信]ボタンで送信してから、もう一度"_s
        + (draft.pass ? u"パスしてください"_s : u"着手してください"_s);
}

QString mailQueueEndgamesWaiting(qsizetype n)
{
    return u"送信待ちが"_s + queueBound() + u"件に達しているため、終局案"_s + QString::number(n)
        + u"件をまだ送信待ちに入れていません（送信待ちが減ると入ります）。"_s;
}

QString mailQueueCutNotice(qsizetype shown, qsizetype total)
{
    return u"送信待ちは数が多いため、はじめの"_s + QString::number(shown) + u"件だけを表示しています（全"_s
        + QString::number(total) + u"件）。残りは、送信待ちが減ると表示されます。"_s;
}

QString mailQueueLeftNotice(qsizetype n)
{
    return u"送信待ちのうち"_s + QString::number(n)
           + u"件は、ほかの画面で送信待ちから外されていたため、この画面でも外しました。送られたかどうかは、送信箱や対局の盤面でお確かめください。"_s;
}

QString mailQueueAddedNotice(qsizetype n)
{
    return u"ほかの画面で保存された送信待ち"_s + QString::number(n) + u"件を加えました。"_s;
}

QString finishedSummary(const MailFinishedGame& g)
{
    QString first = u"対局#"_s + QString::number(g.gameId);
    // Kind, time and end date are left out when empty, but each line keeps its fixed parts, so
    // there are four lines whatever is missing.
    if (!g.kind.isEmpty())
        first += u"　"_s + mailKindLabel(g.kind);
    first += u"　"_s + QString::number(g.size) + u"路盤"_s;
    if (!g.timeLabel.isEmpty())
        first += u"　"_s + u"対局時間"_s + u"："_s + g.timeLabel;
    const QString second = u"黒："_s + g.black + u"　白："_s + g.white;
    const QString third =
        u"手数"_s + u"："_s + QString::number(g.moves) + u"　"_s + u"結果"_s + u"："_s + g.resultLabel;
    QString fourth = u"開始"_s + u"："_s + formatMailDate(g.sTime);
    if (!g.eTime.isEmpty())
        fourth += u"　"_s + u"終局"_s + u"："_s + formatMailDate(g.eTime);
    return first + u'\n' + second + u'\n' + third + u'\n' + fourth;
}

bool mailMessageReportable(MailBoxKind box, const MailMessage& m, const QString& me)
{
    // trashFrom counts for the trash box only.
    const bool cameToInbox = box == MailBoxKind::inbox || (box == MailBoxKind::trash && m.trashFrom == u"inbox"_s);
    return report_client_314::kvMailReportable(m.from, me, m.personal, cameToInbox);
}

QString mailFeeDaysLabel(std::optional<qint64> feeDays)
{
    return u"会費残日数"_s + u"："_s + room_lobby_screen::feeDaysText(feeDays);
}

kentou_sgf::KtKifuHeader mailReplayHeaderOf(const QString& black, const QString& roomLabel, const MailSnapshot& snapshot,
                                const QString& startTime, const QString& white)
{
    kentou_sgf::KtKifuHeader h;
    h.roomLabel = roomLabel;
    h.black = black;
    h.white = white;
    h.komi = snapshot.komiExact;
    h.handicap = 0;
    h.date = review_275::ktWhenToDate(startTime);
    // An entry with a negative coordinate is a pass: a history of 50 entries with 2 passes gives a
    // moveCount of 48.
    int moves = 0;
    for (const SgfMove& m : snapshot.history)
        if (m.x >= 0 && m.y >= 0)
            ++moves;
    h.moveCount = moves;
    if (snapshot.result) {
        h.result = *snapshot.result;
        h.reText = SgfWriter::resultSgf(*snapshot.result);
    }
    return h;
}

}  // namespace mail_room_screen
