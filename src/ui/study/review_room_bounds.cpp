// What the study room makes the study screen hold: texts cut, and the room's comments and
// marks counted against the study's bounds, with a line for the member on the message
// line whenever something is cut or left out.
#include "messages/kt_msg.h"
#include "net/study/study_bounds.h"
#include "ui/study/review_screen_state.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace study_bounds;

namespace {

// The non-empty lines of a text, as the feed shows them.
QStringList boundsLines(const QString& text)
{
    QStringList lines;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            lines.append(line);
    }
    return lines;
}

}  // namespace

void ReviewScreenState::_tellBound(KtBound bound)
{
    switch (bound) {
    case KtBound::cut:
        _notice = KtMsg::roomCutNotice();
        break;
    case KtBound::text:
        _notice = KtMsg::roomTextFullNotice();
        break;
    case KtBound::lines:
        _notice = KtMsg::roomLinesFullNotice();
        break;
    case KtBound::marks:
        _notice = KtMsg::roomMarksFullNotice();
        break;
    case KtBound::talk:
        // Told once: a lively room lets old lines go all the time.
        if (std::exchange(_talkToldFull, true))
            return;
        _notice = u"会話は新しい "_s + QString::number(kMaxTalkLines) + u" 行までを表示しています。"_s;
        break;
    case KtBound::members:
        _notice = u"メンバーが多すぎるため、"_s + QString::number(kMaxMembers) + u" 人までを表示しています。"_s;
        break;
    case KtBound::id:
        _notice = KtMsg::roomLineUnreadNotice();
        break;
    case KtBound::snapshot:
        _notice = u"検討室から届いた検討の内容を読めませんでした。"_s;
        break;
    }
}

QString ReviewScreenState::_roomCut(const QString& text, qsizetype limit, bool marked)
{
    if (text.size() <= limit)
        return text;
    _tellBound(KtBound::cut);
    const qsizetype end = text[limit - 1].isHighSurrogate() ? limit - 1 : limit;
    QString kept = text.first(end);
    if (marked)
        kept += QStringView(kCutMark);
    return kept;
}

std::optional<QString> ReviewScreenState::_keepRoomText(const QString& key, const QString& text, bool feed)
{
    QString kept = _roomCut(text, kMaxCommentChars);
    QStringList lines = boundsLines(kept);
    if (lines.size() > kMaxCommentLines) {
        _tellBound(KtBound::cut);
        lines.resize(kMaxCommentLines);
        lines.last() += QStringView(kCutMark);
        kept = lines.join(u'\n');
    }
    // Each line costs more than its characters: a text of empty lines is no cheaper.
    const qsizetype cost = kept.size() + kLineCost * lines.size();
    const qsizetype before = _roomTextOf.value(key);
    const bool newPosition = !_roomTextOf.contains(key) && !_feedLines.contains(key);
    if ((cost > before && _roomText - before + cost > kMaxStudyText)
        || (newPosition && _roomTextOf.size() >= kMaxPositions)) {
        _tellBound(KtBound::text);
        return std::nullopt;
    }
    _roomText += cost - before;
    _roomTextOf.insert(key, cost);
    if (feed)
        _feedLines.insert(key, std::move(lines));
    return kept;
}

void ReviewScreenState::_putRoomMark(Layer& layer, int idx, const KtMark& mark)
{
    const auto it = layer.find(idx);
    if (it != layer.end()) {
        *it = mark;
        return;
    }
    if (_roomMarks >= kMaxMarks) {
        _tellBound(KtBound::marks);
        return;
    }
    layer.insert(idx, mark);
    ++_roomMarks;
}

void ReviewScreenState::_takeRoomMark(Layer& layer, int idx)
{
    if (layer.remove(idx) > 0)
        _roomMarks = std::max<qsizetype>(0, _roomMarks - 1);
}
