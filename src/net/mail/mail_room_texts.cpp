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
    if (selected)
        return mailBodyShown(*selected);
    return list.isEmpty() ? QString() : mailBodyShown(list.first());
}

QString mailBodyShown(const MailMessage& m)
{
    if (!m.bodyCut)
        return m.body;
    return m.body + u"\n\n（本文が長いため、はじめの"_s + QString::number(mail_bounds::kBodyChars)
        + u"字だけを表示しています）"_s;
}

QString mailBoxCutNotice(const QString& box, qsizetype shown, qsizetype dropped, bool games)
{
    const QString unit = games ? u"局"_s : u"通"_s;
    return box + u"は数が多いため、はじめの"_s + QString::number(shown) + unit + u"だけを表示しています（全"_s
        + QString::number(shown + dropped) + unit + u"）。"_s;
}

QString finishedSummary(const MailFinishedGame& g)
{
    QString first = u"対局#"_s + QString::number(g.gameId);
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
