// The text composer of the study screen: subjects from the selection, the predicate and
// agree menus, posting a line, and picking lines to report.
#include "net/study/kv_review.h"
#include "net/study/review_text.h"
#include "ui/study/review_screen_state.h"
#include "util/store/env_settings_global.h"
#include "util/store/game_env_settings.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kMenuOnlyText = u"自由会員の方は、メニューで作る文だけを投稿できます。"_s;

}  // namespace

// A member limited to the menus works in mode 0, whatever mode is stored.
int ReviewScreenState::_txtModeEff() const
{
    return _menuOnly() ? 0 : _txtMode;
}

bool ReviewScreenState::_reportOn() const
{
    return _client && _canKaiwa;
}

// Selected marks decide first, then selected moves, then the latest insertion; with none of these
// the section for moves is used. _subject() follows the same order, so the sentence fits the menu
// that was opened.
QString ReviewScreenState::_sectionForSel() const
{
    if (!_markSel.isEmpty()) {
        if (_markSelKind == u"lb") {
            const Layer layer = _layers.value(_posKey());
            for (int i : _markSel) {
                const QString label = layer.value(i).label;
                // One capital is enough: with b and C selected, the section for capitals is used.
                if (!label.isEmpty() && label.front() >= u'A' && label.front() <= u'Z')
                    return u"述語－英大文字"_s;
            }
            return u"述語－英小文字"_s;
        }
        return _markSelKind == u"st" ? u"述語－空点印"_s : u"述語－石団印"_s;
    }
    if (!_sel.numbers().isEmpty())
        return u"述語ー着手"_s;
    const QString kind = _insKind.value_or(QString());
    if (kind == u"lb-big")
        return u"述語－英大文字"_s;
    if (kind == u"lb-small")
        return u"述語－英小文字"_s;
    if (kind == u"ST" || kind == u"SH")
        return u"述語－空点印"_s;
    if (kind == u"CR" || kind == u"SQ" || kind == u"TR" || kind == u"MA")
        return u"述語－石団印"_s;
    return u"述語ー着手"_s;
}

QString ReviewScreenState::_subject(const std::optional<QString>& topSign)
{
    using namespace review_screen;
    if (_markSel.isEmpty()) {
        const QList<int> picked = _sel.numbers();
        if (!picked.isEmpty())
            return ktMoveSubject(picked, u"は"_s, _sel.kind);
        if (!_insKind)
            return u"は"_s;
        if (*_insKind == u"moves") {
            QList<int> nums = _insNums;
            if (nums.isEmpty()) {
                const int tail = _numberedTail();
                const int length = int(_trial.size());
                // Gives the trial moves their numbers within the tail: a tail of 5 with 3 trial
                // moves yields 3, 4 and 5.
                for (int i = 1; i <= length; ++i)
                    nums << tail + i - length;
            }
            return nums.isEmpty() ? u"は"_s : ktMoveSubject(nums, ktMovesParticle(topSign, _trialActive), u"range"_s);
        }
        // Something just inserted takes が, while something selected takes は.
        if (*_insKind == u"lb-big" || *_insKind == u"lb-small")
            return ktFmtLetters(_insLetters, *_insKind == u"lb-small") + u"が"_s;
        return ktMarkSign(*_insKind) + u"が"_s;
    }
    const Layer layer = _layers.value(_posKey());
    if (_markSelKind == u"lb") {
        QStringList letters;
        bool small = true;
        for (int i : _markSel) {
            const QString label = layer.value(i).label;
            if (label.isEmpty())
                continue;
            letters << label;
            // 91 follows the code of Z, so a label starting with a capital turns the small-letter
            // form off.
            if (label.front().unicode() < 91)
                small = false;
        }
        return ktFmtLetters(letters, small) + u"は"_s;
    }
    // The first selected point in board order.
    const int first = *std::min_element(_markSel.cbegin(), _markSel.cend());
    // A selected point may have lost its mark in this layer; the sign then falls back to CR.
    return ktMarkSign(layer.contains(first) ? layer.value(first).kind : u"CR"_s) + u"は"_s;
}

void ReviewScreenState::_openPredMenu(const QString& section)
{
    // The menu waits for the load and then for the member's choice, and the screen can close in
    // either wait, so each callback checks before it touches a member.
    QPointer<ReviewScreenState> self(this);
    _loaded.then(this, [this, self, section](const std::monostate&) {
        if (!self || _gone() || !_hooks.predMenu || !KvReview::hasSection(section))
            return;
        _hooks.predMenu(review_screen::ktPredEntries(section)).then(this, [this, self](const std::optional<KtPredChoice>& choice) {
            if (!self || _gone() || !choice)
                return;
            _takePredicate(*choice);
        });
    });
}

void ReviewScreenState::_takePredicate(const KtPredChoice& choice)
{
    const std::optional<QString> top = choice.path.isEmpty() ? std::nullopt : std::optional<QString>(choice.path.front());
    const QString sentence = _subject(top) + review_screen::ktApplyEnding(choice.phrase, _stance, _stancePlain);
    const QString present = _composer;
    const QList<int> picked = _sel.numbers();
    const bool announces = _themeIsJissen() && !picked.isEmpty();
    // Set before _postText(), because _takeLine() reads it while posting. The two branches that
    // only fill the composer empty it again, or the numbers would go out with a later line.
    _pendingShown = announces ? picked : QList<int>();
    // In modes 1 and 2 the sentence is added to the typed text for further editing; otherwise both
    // are posted together at once.
    if (!_menuOnly() && (_txtMode == 1 || _txtMode == 2)) {
        _pendingShown.clear();
        _composer = present + sentence;
    } else if (_roomGone()) {
        // Nobody would read it: it waits in the composer.
        _pendingShown.clear();
        _composer = present + sentence;
        _notice = kRoomGoneText;
    } else {
        _composer.clear();
        _postText(present + sentence, true);
    }
    if (_gone())
        return;
    if (announces) {
        // _boardScene() uses these to keep the numbers on the board after the selection is cleared
        // below.
        _feedNums = picked;
        _feedNumsKey = _feedKey();
    }
    _sel.clear();
    _markSel.clear();
    _clearInsTrace();
    _changed();
}

void ReviewScreenState::_autoMenu()
{
    _autoMenuDone = true;
    ++_autoMenuRuns;
    const int mode = _txtModeEff();
    // Modes 0 and 1 open the menu, while mode 2 only puts the subject into the composer, replacing
    // what was there.
    if (mode == 0 || mode == 1) {
        _openPredMenu(_sectionForSel());
    } else if (mode == 2) {
        _composer = _subject(std::nullopt);
        _changed();
    }
}

namespace {

struct StanceLevels {
    QStringList first;
    QStringList second;
    QStringList third;
};

StanceLevels stanceLevels(bool agree)
{
    if (agree)
        return {{u"大筋に賛成"_s, u"やや賛成"_s, u"賛成"_s, u"大賛成"_s, u"！"_s},
                {u"初見解"_s, u"賛成見解に同意"_s, u"反対見解に反対"_s},
                {u"大変に良いと思います"_s, u"素晴らしいと思います"_s, u"見事と思います"_s, u"凄いと思います"_s, u"大賛成です"_s}};
    return {{u"大筋に反対"_s, u"やや反対"_s, u"反対"_s, u"大反対"_s, u"！"_s},
            {u"初見解"_s, u"反対見解に同意"_s, u"賛成見解に反対"_s},
            {u"大変に疑問と思います"_s, u"賛成できないと思います"_s, u"無理があると思います"_s, u"感心しないと思います"_s, u"大反対です"_s}};
}

}  // namespace

void ReviewScreenState::_openStanceMenu(const QString& kind)
{
    // This kind has no agree or disagree levels and uses a section of the predicate menu instead.
    if (kind == u"?") {
        _openPredMenu(u"簡易検討ツールの疑義"_s);
        return;
    }
    if (!_hooks.stanceMenu)
        return;
    // Any kind other than 賛成 gets the opposing phrases.
    const StanceLevels levels = stanceLevels(kind == u"賛成");
    QPointer<ReviewScreenState> self(this);
    _hooks.stanceMenu(kind, {levels.first, levels.second, levels.third})
        .then(this, [this, self](const std::optional<QString>& phrase) {
            if (!self || _gone() || !phrase)
                return;
            // The room may go while the menu is open, so this is tested when the choice arrives,
            // and the phrase is kept in the composer.
            if (_roomGone()) {
                _composer += *phrase;
                _notice = kRoomGoneText;
                _changed();
                return;
            }
            // The first two levels only title the next one: the phrase alone is posted.
            _postText(*phrase, true);
        });
}

void ReviewScreenState::_submitComposer(const QString& text)
{
    if (_menuOnly()) {
        _notice = kMenuOnlyText;
        _changed();
        return;
    }
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    if (_roomGone()) {
        // The text stays where it was typed.
        _notice = kRoomGoneText;
        _changed();
        return;
    }
    // Emptied only after the checks above, so a refused text is not lost here.
    _composer.clear();
    _postText(trimmed);
}

void ReviewScreenState::_postText(const QString& text, bool menu)
{
    if (text.isEmpty())
        return;
    if (_roomGone()) {
        _notice = kRoomGoneText;
        _changed();
        return;
    }
    // The name in front lets _toggleFeedPick() split the line later and learn whose it is. Chat
    // sent through the client goes out without it.
    const QString line = _args.uid + u"："_s + text;
    // With a client, a member who writes to the chat or only watches is served here and does not
    // reach the feed below.
    if (_client && (_toKaiwa || _watchOnly)) {
        if (_canKaiwa)
            _client->kaiwa(text);
        else
            _notice = _kaiwaWhy == u"room" ? u"この対局室ではチャットを投稿できません"_s : u"自由会員の方は、チャットの閲覧だけでございます。"_s;
        _changed();
        return;
    }
    // Without a client a line is always taken. With one, the member needs the right to write, or a
    // text made by the menu where only such texts are allowed.
    if (!_client || _canText || (menu && _textMenuOnly)) {
        _takeLine(line, menu);
        if (_gone())
            return;
        // A posted line brings the stance, the mode and the kind of selection back to their
        // starting values for the next one.
        _stance = review_screen::ktStanceStart(_args.stance, gEnvSettings().stance);
        _stancePlain = gEnvSettings().stancePlain;
        _txtMode = gEnvSettings().mode;
        _sel.kind = u"range"_s;
        _changed();
        return;
    }
    _notice = _textMenuOnly ? kMenuOnlyText : u"自由会員の方は、検討文章の閲覧だけでございます。"_s;
    _changed();
}

void ReviewScreenState::_takeLine(const QString& line, bool menu)
{
    // When called from _postText() this runs only without a client. The empty pick keeps both
    // lists the same length, since a pick is found by its line's index, and it also makes this
    // line impossible to pick.
    if (_toKaiwa) {
        _kaiwaLines.append(line);
        _kaiwaPicks.append(std::nullopt);
        _changed();
        return;
    }
    const QString key = _feedKey();
    QStringList& feed = _feedLines[key];
    feed.append(line);
    if (menu && _menuOnly() && !_trialActive)
        _menuPending = std::make_pair(key, line);
    // The comment is stored as a whole, so the full feed is joined each time: after a and b, both
    // lines are sent, not just b.
    const QString comment = feed.join(u'\n');
    const bool real = _theme == u"R";
    if (_client) {
        // During a trial nothing is sent; the line stays in the local feed.
        if (!_trialActive) {
            // The order matters: acquire() comes before the comment and the shown numbers, and
            // confirm() follows both.
            _client->acquire();
            if (real) {
                _client->setComment(int(_cursor), comment);
                if (!_pendingShown.isEmpty()) {
                    Json op = Json::object();
                    op["act"] = "kt96";
                    op["sub"] = "shown";
                    op["by"] = kvjson::fromQString(_args.uid);
                    op["key"] = kvjson::fromQString(key);
                    op["nums"] = Json::array();
                    for (int n : _pendingShown)
                        op["nums"].push_back(n);
                    _client->op(op);
                }
            } else {
                _client->setRefComment(_theme, comment);
            }
            _client->confirm();
        }
        // Cleared even when a trial kept them from being sent, so they do not attach to a later
        // line.
        _pendingShown.clear();
    } else if (!_trialActive) {
        if (real) {
            _sess.comments[int(_cursor)] = comment;
        } else if (RefNode* node = _sess.tree.node(_theme)) {
            node->comment = comment;
        }
    }
    _changed();
}

bool ReviewScreenState::_feedPicked(int index, const QString& line) const
{
    // The text is compared as well as the place, so another line that has come to stand at the
    // same index is not shown as picked.
    return _feedPick && _feedPick->key == _feedKey() && _feedPick->index == index && _feedPick->line == line;
}

void ReviewScreenState::_toggleFeedPick(int index, const QString& line)
{
    if (!_reportOn())
        return;
    const std::optional<KvReportPick> pick = report_client_314::kvSplitNamedLine(line);
    if (!pick || !report_client_314::kvReportPickable(_args.uid, pick->by))
        return;
    if (_feedPicked(index, line))
        _feedPick.reset();
    else
        _feedPick = KtFeedPick{_feedKey(), index, line};
    // Only one pick stands at a time: choosing in the feed drops the one in the chat, and the
    // other way round.
    _kaiwaPicked.reset();
    _changed();
}

void ReviewScreenState::_toggleKaiwaPick(int index)
{
    if (!_client || !_canKaiwa)
        return;
    // Lines stored without a pick have no author to report and are passed over.
    if (index < 0 || index >= _kaiwaPicks.size() || !_kaiwaPicks[index])
        return;
    if (!report_client_314::kvReportPickable(_args.uid, _kaiwaPicks[index]->by))
        return;
    // A second click on the same line takes the pick back.
    _kaiwaPicked = _kaiwaPicked == index ? std::nullopt : std::optional<int>(index);
    _feedPick.reset();
    _changed();
}

std::optional<KtReportAsk> ReviewScreenState::_reportAsk() const
{
    if (!_feedPick) {
        if (_kaiwaPicked && *_kaiwaPicked >= 0 && *_kaiwaPicked < _kaiwaPicks.size() && _kaiwaPicks[*_kaiwaPicked])
            return KtReportAsk{*_kaiwaPicks[*_kaiwaPicked], u"kentou"_s};
        return std::nullopt;
    }
    const QStringList feed = _feedLines.value(_feedPick->key);
    // The feed may have changed since the pick, so the line must still stand at its index with the
    // same text.
    if (_feedPick->index < 0 || _feedPick->index >= feed.size() || feed[_feedPick->index] != _feedPick->line)
        return std::nullopt;
    const std::optional<KvReportPick> pick = report_client_314::kvSplitNamedLine(_feedPick->line);
    if (!pick)
        return std::nullopt;
    return KtReportAsk{*pick, u"kentou_text"_s};
}

void ReviewScreenState::_reportDone(const KtReportAsk& ask, const std::optional<int>& kaiwaPicked,
                                    const std::optional<KtFeedPick>& feedPick)
{
    if (_gone())
        return;
    // The pick is cleared only if it is still the one reported; another chosen while the report
    // was under way stays.
    if (ask.place == u"kentou" && _kaiwaPicked == kaiwaPicked)
        _kaiwaPicked.reset();
    else if (ask.place == u"kentou_text" && _feedPick == feedPick)
        _feedPick.reset();
    _changed();
}
