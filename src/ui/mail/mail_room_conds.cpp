// The mail room's 条件 and 表示: the match conditions of the shown tab's kind, edited on
// the setup screen for the member's own kinds, and the service's fixed text for the
// ranking contest.
#include "engine/conds/setup_conds.h"
#include "messages/mail_conds_text.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_conds_rules.h"
#include "net/mail/mail_room_bar.h"
#include "net/mail/mail_room_state.h"
#include "ui/frame/kv_navigator.h"
#include "ui/mail/mail_room_screen.h"
#include "ui/setup/setup_screen.h"
#include "util/json/json.h"

#include <climits>

using namespace Qt::StringLiterals;


// The rank comes as 64 bits and is narrowed only when it fits an int. One out of range counts as
// no rank, just like a missing client or member.
std::optional<int> MailRoomScreen::_memberRank() const
{
    const MailAnticipationClient* client = _st->_client;
    if (!client || !client->member())
        return std::nullopt;
    const qint64 rank = client->member()->rank;
    return rank >= INT_MIN && rank <= INT_MAX ? std::optional<int>(int(rank)) : std::nullopt;
}

// Without a client, and after a failed request, the text is the one rankingCondsShown() gives for
// no answer. Callers therefore get something to show in either case and need no error path.
Pending<QString> MailRoomScreen::_rankingConds()
{
    if (!_st->_client)
        return Pending<QString>::resolved(mail_room_screen::rankingCondsShown(std::nullopt));
    return _st->_client->rankingCondsText()
        .map(this, [](const QString& text) { return mail_room_screen::rankingCondsShown(text); })
        .recover(this, [](const Failure&) { return mail_room_screen::rankingCondsShown(std::nullopt); });
}

// Puts the conditions into the room's view text instead of opening a page. Kinds that cannot be
// edited take the ranking text, which may arrive later; the others are written at once from the
// saved conditions. A tab without a kind or a label changes nothing.
void MailRoomScreen::_showConds()
{
    const std::optional<QString> kind = mail_room_screen::condsKindOf(_st->_kindTab, _st->_allowed);
    const std::optional<QString> label = mail_room_screen::condsRoomLabel(_st->_kindTab, _st->_allowed);
    if (!kind || !label)
        return;
    if (!mail_room_screen::condsEditable(*kind)) {
        _rankingConds().then(this, [this](const QString& text) {
            // The room may have been left while the text was on its way.
            if (!isShown())
                return;
            _st->_viewText = text;
            _st->_status.clear();
            emit _st->changed();
        });
        return;
    }
    // Null when nothing is saved for this kind; the text is then made from an empty Json.
    const std::shared_ptr<const Json> saved = _st->_conds.value(*kind);
    _st->_viewText = mail_room_screen::myCondsText(*label, saved ? *saved : Json());
    _st->_status.clear();
    emit _st->changed();
}

// Opens the setup page for an editable kind and an information box for the others. The result
// carries no value: it only tells the caller that the page or box is done, or that there was
// nothing to open.
Pending<std::monostate> MailRoomScreen::_openConds()
{
    const std::optional<QString> kind = mail_room_screen::condsKindOf(_st->_kindTab, _st->_allowed);
    const std::optional<QString> label = mail_room_screen::condsRoomLabel(_st->_kindTab, _st->_allowed);
    if (!kind || !label)
        return Pending<std::monostate>::resolved({});
    if (!mail_room_screen::condsEditable(*kind)) {
        return _rankingConds().flatMap(this, [this](const QString& text) {
            return isShown() ? _info(text) : Pending<std::monostate>::resolved({});
        });
    }
    KvNavigator* nav = isShown() ? navigator() : nullptr;
    if (!nav)
        return Pending<std::monostate>::resolved({});
    const std::optional<int> rank = _memberRank();
    const std::shared_ptr<const Json> saved = _st->_conds.value(*kind);
    // Saved conditions win; the defaults, which depend on the member's rank, serve only until
    // something is saved.
    const Json initial = saved ? *saved : setup_screen::defaultSetupConds({.rank = rank, .mail = true});
    auto* setup = new SetupScreen(initial, *label, rank, *kind, !mail_room_screen::condsEditable(*kind));
    // The kind is copied into the callback because the tab may have changed by the time the page
    // closes.
    return nav->push(static_cast<KvPageOf<Json>*>(setup)).map(this, [this, kind = *kind](const std::optional<Json>& map) {
        // A page closed without a result leaves the saved conditions and the status line as they
        // were.
        if (map && mail_room_screen::condsEditable(kind) && isShown()) {
            _st->_setCondsSaved(kind, *map);
            _st->_status = u"対局条件を設定しました（[対局申込]で申込みます）"_s;
            emit _st->changed();
        }
        return std::monostate{};
    });
}
