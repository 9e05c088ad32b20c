/*
 * Builds the AI board's sentences by joining fixed text with the caller's words and numbers.
 * Nothing is stored between calls, so they may come in any order. Colour codes are turned into
 * words by one helper, and the paid and free confirmations share their opening and closing helpers
 * so that their wording stays alike. The joint confirmation writes its whole text itself.
 */
#include "messages/ai_msg.h"

using namespace Qt::StringLiterals;

namespace {

QString aiColorWord(const QString& color)
{
    return color == u"W" ? u"白"_s : u"黒"_s;
}

// Ends in a blank line, so whatever the caller appends starts a new paragraph.
QString confirmHead(const QString& modeLine, const QString& jobName, const QString& waitText)
{
    return jobName + u"を始めます。\n"_s + modeLine + u'\n' + waitText + u"\n\n"_s;
}

QString answerKeptNote()
{
    return u"読み終えた答えは、この棋譜と一緒に残り、何度見てもお代はいただきません。"_s;
}

}  // namespace

QString AiMsg::title(const QString& title)
{
    // The dashes are U+2212 between blanks.
    return title.isEmpty() ? u"コルヴァン − AI検討碁盤"_s : u"コルヴァン − "_s + title + u" − AI検討碁盤"_s;
}

QString AiMsg::moveNo(int move)
{
    return QString::number(move) + u"手目"_s;
}

// colorName goes in as it stands: pass a word such as 黒, not the code "B", which would be shown as
// a letter.
QString AiMsg::actual(const QString& colorName)
{
    return u"実戦（"_s + colorName + u"の手）"_s;
}

QString AiMsg::fromSide(const QString& color)
{
    return aiColorWord(color) + u"から見て"_s;
}

QString AiMsg::replyTitle(const QString& color)
{
    const QString word = aiColorWord(color);
    return u"AIの応手（"_s + word + u"の番・"_s + word + u"から見て）"_s;
}

QString AiMsg::graphSide(const QString& color)
{
    return aiColorWord(color) + u"から見た勝率（線）・目数（棒）"_s;
}

QString AiMsg::qLine(int move, int line, int step)
{
    // With a negative line, step is ignored.
    if (line < 0)
        return QString::number(move) + u"手目の局面で"_s;
    return QString::number(move) + u"手目の推奨図"_s + QString::number(line + 1) + u"の"_s + QString::number(step + 1)
           + u"手目に"_s;
}

QString AiMsg::confirmBody(const QString& modeLine, const QString& jobName, const QString& waitText)
{
    return confirmHead(modeLine, jobName, waitText)
           + u"AIの読みが終わったときに、ご登録のカードからお代を頂戴します（読めなかったときは頂戴しません）。\n"_s
           + answerKeptNote();
}

QString AiMsg::confirmBodyFree(const QString& modeLine, const QString& jobName, const QString& waitText)
{
    return confirmHead(modeLine, jobName, waitText) + answerKeptNote();
}

QString AiMsg::confirmBodyPro(const QString& modeLine, const QString& jobName, const QString& waitText)
{
    // The heading carries （合同）, so confirmHead cannot supply it.
    return jobName + u"を始めます（合同）。\n"_s + modeLine + u'\n' + waitText
           + u"\n\nお代はいただきません（この対局の AI の時間＝お二人合わせての持ち分から使います・読めなかったときは使いません）。\n［始める］で操作権限を取ります（ほかの方が操作中のときは、お待ちください）。\n答えは、局後検討の部屋のみなさんがご覧になれます。"_s;
}
