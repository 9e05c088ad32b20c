// The mail room's designated games: the dialog of names and contacts, the confirmation of
// one game's conditions, and the answer to a received designation.
#include "messages/mail_msg.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_designate.h"
#include "net/mail/mail_room_state.h"
#include "ui/mail/mail_designate_confirm.h"
#include "ui/mail/mail_designate_dialog.h"
#include "ui/mail/mail_room_screen.h"
#include "util/json/json.h"

using namespace Qt::StringLiterals;

// Refreshes the room after the flow whichever way it ended, by an application, an answer or a
// cancel, since the flow resolves on each of these. Once the room is no longer shown the refresh
// is left out.
Pending<std::monostate> MailRoomScreen::_designate()
{
    return _designateApplyFlow().flatMap(this, [this](const std::monostate&) {
        return isShown() ? _st->_refreshSilent() : Pending<std::monostate>::resolved({});
    });
}

// Loads the contacts, then the outgoing designations, then opens the dialog; each step starts in
// the callback of the one before. The dialog's answer leads to _designateConfirmOne() for a
// received designation or to _designateApply() for a new one. Each branch must resolve done, or
// the caller would wait for ever.
Pending<std::monostate> MailRoomScreen::_designateApplyFlow()
{
    MailAnticipationClient* client = _st->_client;
    if (!client)
        return Pending<std::monostate>::resolved({});
    Promise<std::monostate> done;
    // Shared, because the callbacks and the dialog use the book after this function has returned.
    auto book = std::make_shared<DesignateBook>();
    client->designateContacts(_st->_me).onDone(this, [this, client, book, done](const Outcome<QList<Json>>& contacts) {
        // A failed load does not stop the flow: the dialog then opens without these contacts.
        if (contacts.ok())
            book->contacts = contacts.value();
        DesignateDialog::loadOutgoing(client, _st->_me, book, this).onDone(this, [this, client, book, done](const auto&) {
            if (!isShown())
                return done.resolve({});
            auto* dialog = new DesignateDialog(this, client, _st->_me, book,
                                               mail_room_screen::oldestIncomingName(book->received));
            dialog->open(this).onDone(this, [this, book, done](const Outcome<std::optional<Json>>& answer) {
                // A failed dialog, one closed without a choice and a room no longer shown all end
                // the flow here.
                if (!answer.ok() || !answer.value() || !isShown())
                    return done.resolve({});
                // Refers into the answer, so later callbacks must copy what they need from it.
                const Json& chosen = *answer.value();
                if (kvjson::stringOr(chosen, "action") == u"confirm"_s) {
                    const Json* item = kvjson::member(chosen, "item");
                    // A missing item becomes an empty Json, which has no designate_id and is
                    // turned away by _designateConfirmOne().
                    return _designateConfirmOne(item ? *item : Json())
                        .onDone(this, [done](const Outcome<std::monostate>&) { done.resolve({}); });
                }
                const QString name = kvjson::textOrNone(chosen, "name").value_or(QString());
                if (name.isEmpty())
                    return done.resolve({});
                QString rank;
                // The first contact of that name gives the rank. A name that is not among the
                // contacts keeps an empty rank and can still be applied to.
                for (const Json& contact : std::as_const(book->contacts))
                    if (kvjson::textOrNone(contact, "name") == name) {
                        rank = kvjson::textOrNone(contact, "rank_label").value_or(QString());
                        break;
                    }
                _designateApply(name, rank).onDone(this, [done](const Outcome<std::monostate>&) { done.resolve({}); });
            });
        });
    });
    return done.pending();
}

// Lets the member settle the conditions, starting from the saved ones, then sends the application,
// refreshes the room and tells the result. A failure goes to the status line, and the returned
// Pending still resolves normally.
Pending<std::monostate> MailRoomScreen::_designateApply(const QString& name, const QString& rank)
{
    Promise<std::monostate> done;
    _designateGameConfirm(mail_room_screen::designateCondsFrom(_st->_condsSaved()), name, rank)
        .onDone(this, [this, name, done](const Outcome<std::optional<Json>>& conds) {
            if (!conds.ok() || !conds.value() || !isShown())
                return done.resolve({});
            // Only the "free" tab applies as free; every other tab applies as friendly.
            const QString kind = _st->_kindTab == u"free"_s ? u"free"_s : u"friendly"_s;
            _st->_client->designateApply(*conds.value(), _st->_me, kind, name)
                .flatMap(this, [this](const Json&) { return _st->_refreshSilent(); })
                .onDone(this, [this, name, done](const Outcome<std::monostate>& applied) {
                    if (!applied.ok()) {
                        _statusOf(applied.failure());
                        return done.resolve({});
                    }
                    if (!isShown())
                        return done.resolve({});
                    _info(MailMsg::designateApplied(name)).onDone(this, [done](const auto&) { done.resolve({}); });
                });
        });
    return done.pending();
}

// Opens the dialog for both directions. An answer without conditions means different things to the
// callers: _designateApply() drops the application, while _designateConfirmOne() sends a refusal.
Pending<std::optional<Json>> MailRoomScreen::_designateGameConfirm(const Json& conds, const QString& name,
                                                                   const QString& rank, bool incoming)
{
    auto* dialog = new DesignateConfirmDialog(this, conds, name, rank, incoming, _st->_condsSaved());
    return dialog->open(this);
}

// Answers one received designation. The item needs a numeric designate_id and an object of
// conditions; otherwise nothing opens and the result resolves at once.
Pending<std::monostate> MailRoomScreen::_designateConfirmOne(const Json& item)
{
    const Json* id = kvjson::member(item, "designate_id");
    const Json* conds = kvjson::member(item, "conds");
    if (!_st->_client || !id || !id->is_number() || !conds || !conds->is_object())
        return Pending<std::monostate>::resolved({});
    const QString name = kvjson::textOrNone(item, "opponent").value_or(QString());
    const Json* profile = kvjson::member(item, "opponent_profile");
    const QString rank =
        profile && profile->is_object() ? kvjson::textOrNone(*profile, "rank_label").value_or(QString()) : QString();
    // The number and the name are copied before the dialog opens, as the item belongs to an answer
    // that may be gone when it closes.
    const qint64 number = mail_room_screen::_didOf(item);
    Promise<std::monostate> done;
    _designateGameConfirm(*conds, name, rank, true)
        .onDone(this, [this, name, number, done](const Outcome<std::optional<Json>>& result) {
            if (!result.ok() || !isShown())
                return done.resolve({});
            // The common ending of refusal and acceptance: a failure goes to the status line, an
            // empty notice shows no box, and each path resolves done.
            const auto told = [this, done](const Outcome<QString>& notice) {
                if (!notice.ok()) {
                    _statusOf(notice.failure());
                    return done.resolve({});
                }
                if (notice.value().isEmpty() || !isShown())
                    return done.resolve({});
                _info(notice.value()).onDone(this, [done](const auto&) { done.resolve({}); });
            };
            // The dialog itself succeeded but gave no conditions, which counts as declining and is
            // sent as a cancel.
            if (!result.value()) {
                _st->_client->designateCancel(number, _st->_me)
                    .map(this, [](const Json&) { return u"指定対局の申込みを取消（辞退）しました"_s; })
                    .onDone(this, told);
                return;
            }
            _st->_client->designateConfirm(*result.value(), number, _st->_me)
                .map(this,
                     [name](const Json& answer) {
                         // Only a boolean true counts; a missing key, a number or a string reads
                         // as no.
                         const auto yes = [&answer](const char* key) {
                             const Json* v = kvjson::member(answer, key);
                             return v && v->is_boolean() && v->get<bool>();
                         };
                         // Changed is tested first, so an answer with both flags tells of the
                         // change. With neither flag the notice is empty and no box opens.
                         if (yes("changed"))
                             return MailMsg::designateChanged(name);
                         return yes("matched") ? MailMsg::designateMatched(name) : QString();
                     })
                .onDone(this, told);
        });
    return done.pending();
}

// Only failures of the mailApi kind put their text on the status line; others leave it as it is,
// as does any failure once the room is no longer shown.
void MailRoomScreen::_statusOf(const Failure& failure)
{
    if (failure.kind != Failure::Kind::mailApi || !isShown())
        return;
    _st->_status = failure.text;
    emit _st->changed();
}
