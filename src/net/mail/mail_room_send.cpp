// The mail room's send run: every row of the queue in one run, mails about a queued
// game attached to that game's row, refusals reported and some kept back, a transport
// failure ending the run with nothing unsent lost.
#include "messages/mail_msg.h"
#include "net/api/server_addresses.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_room_state.h"
#include "net/mail/mail_send_queue.h"
#include "util/text/net_error_text_322.h"

using namespace Qt::StringLiterals;
using namespace mail_room_screen;
using net_error_text_322::kvPrefixed;
using net_error_text_322::netErrorText;
using mail_unanswered_store::Answer;

namespace {

QString keptBackText()
{
    return u"送れなかった便は、送信待ちに残しました。しばらくしてから、もう一度［送信］してください。"_s;
}

QString officeKeptBackText()
{
    return u"事務局あての便は、送信待ちに残しました。しばらくしてから、もう一度［送信］してください。"_s;
}

// Only the server's refusal costs a row. Anything else (no line, no answer in time, a
// reply that cannot be read, such as a gateway's page) ends the run with the row kept:
// the server may not have seen the request, or may hold it without having said so.
bool refusedOnly(const Failure& failure)
{
    return failure.kind == Failure::Kind::mailApi;
}

int refusalStatus(const Failure& failure)
{
    return failure.kind == Failure::Kind::mailApi ? failure.status : 0;
}

QString refusedLine(const MailQueueValue& item, const Failure& failure)
{
    return queueItemLabel(item) + u" は送信できませんでした（"_s + netErrorText(failure) + u"）"_s;
}

// A row that may have arrived: the member checks and decides, the program never sends it
// twice unasked.
QString unsureLine(const MailQueueValue& row)
{
    const QString where = std::holds_alternative<MailDraft>(row)
                              ? u"届いていることもありますので、送信箱をお確かめください。"_s
                              : u"届いていることもありますので、対局の盤面をお確かめください。"_s;
    return queueItemLabel(row) + u" は、送信できたかどうか確かめられませんでした。"_s + where
           + u"送信待ちに残してありますので、もう一度送るときは［送信］を押してください。"_s;
}

// A mail whose request was answered in an earlier run, read back from the server's queue
// since: it is not sent again.
QString answeredBeforeLine(const MailQueueValue& row, mail_unanswered_store::Answer answer)
{
    return queueItemLabel(row)
           + (answer == mail_unanswered_store::Answer::taken
                  ? u" は、前回の［送信］で送信済みのため、送信待ちから外しました。"_s
                  : u" は、前回の［送信］で送信できなかったため、送信待ちから外しました。"_s);
}

Pending<std::monostate> mailSentDone(QObject* context, const Pending<MailMessage>& sent)
{
    return sent.map(context, [](const MailMessage&) { return std::monostate{}; });
}

}  // namespace

struct MailRoomState::SendRun {
    MailAttachables attach;
    MailSendReport report;
    MailSendQueue kept;
    qsizetype total = 0;
    qsizetype handled = 0;
    Promise<std::optional<MailSendReport>> done;

    // A refused mail that went (or would have gone) attached to its game; true when it is
    // kept back.
    bool attachedRefused(const MailQueueItem& mail, const Failure& failure)
    {
        report.messages << refusedLine(*mail, failure);
        const int status = refusalStatus(failure);
        if (status != 409 && status != 429)
            return false;
        kept << mail;
        if (!report.messages.contains(keptBackText()))
            report.messages << keptBackText();
        return true;
    }
};

Pending<std::optional<MailSendReport>> MailRoomState::_sendQueued()
{
    if (_sending || _queue.isEmpty())
        return Pending<std::optional<MailSendReport>>::resolved(std::nullopt);
    _sending = true;
    _status.clear();
    auto run = std::make_shared<SendRun>();
    _run = run;
    _sendProgress = MailMsg::sendCount(0, _queue.size());
    _update();
    emit sendProgress(_sendProgress);
    const auto answer = run->done.pending();
    // Another room may have sent, taken back or added rows since this one last knew the
    // server's queue: it is read first. Unread, nothing goes, as after a failure midway.
    _readServerQueue().onDone(this, [this, run](const Outcome<std::monostate>& read) {
        if (!read.ok())
            return _sendStopped(run, read.failure());
        run->attach = takeAttachables(_queue);
        run->total = _queue.size() + run->attach.count();
        if (const QString progress = MailMsg::sendCount(0, run->total); progress != _sendProgress) {
            _sendProgress = progress;
            emit sendProgress(_sendProgress);
        }
        _update();
        _sendNext(run);
    });
    return answer;
}

void MailRoomState::_sendStep(const std::shared_ptr<SendRun>& run)
{
    ++run->handled;
    _sendProgress = MailMsg::sendCount(run->handled, run->total);
    emit sendProgress(_sendProgress);
}

void MailRoomState::_sendNext(const std::shared_ptr<SendRun>& run)
{
    if (_queue.isEmpty())
        return _sendLeftovers(run);
    // Rows are known by identity: a refresh meanwhile may drop or add rows around it.
    const MailQueueItem head = _queue.first();

    if (const auto* move = std::get_if<MailMoveDraft>(head.get())) {
        const MailMoveDraft d = *move;
        const qsizetype at = _requestAt(head);
        const std::optional<qint64> remembered = at < 0 ? std::nullopt : std::optional(_requests.at(at).moves);
        // An endgame row needs no count: its proposal waits or it does not.
        if (d.endgame && !remembered)
            return _sendDraft(run, head, d, -1);
        // The game's state first: a move or pass goes out with the count it was made at, so
        // that its request can be found in the record later; a row a request judges is sent
        // again only when the game does not hold it.
        _client->snapshot(d.gameId, d.color).onDone(this, [this, run, head, d, remembered](const Outcome<MailSnapshot>& state) {
            if (!state.ok() && !refusedOnly(state.failure()))
                return _sendStopped(run, state.failure());
            const qint64 moves = state.ok() ? mailRecordCount(state.value()).value_or(-1) : -1;
            if (!remembered)
                return _sendDraft(run, head, d, moves);
            const MailRowFate fate = state.ok() ? draftStandsIn(d, *remembered, state.value()) : MailRowFate::unknown;
            if (fate == MailRowFate::notTaken)
                return _sendDraft(run, head, d, moves);
            if (fate == MailRowFate::unknown) {
                if (!_holdUnsure(run, head))
                    return _sendDraft(run, head, d, moves);
                // Its mails stay with it, to go with the row when it goes.
                const MailSendQueue mails = run->attach.take(d.gameId);
                run->kept += mails;
                _queue.removeOne(head);
                for (qsizetype i = 0; i <= mails.size(); ++i)
                    _sendStep(run);
                return _sendNext(run);
            }
            const MailSnapshot& s = state.value();
            if (!d.endgame && s.status == u"playing"_s && s.turn == d.color)
                run->report.answered << d.gameId;
            else if (d.pass && s.status == u"negotiation"_s)
                run->report.negotiation << d.gameId;
            // It stands: the row leaves as sent, its request judging it until the server's
            // queue no longer holds it.
            _draftDone(run, head, d, Outcome<std::monostate>::success({}));
        });
        return;
    }

    const MailDraft mail = std::get<MailDraft>(*head);
    if (_mailDecided(run, head)) {
        _queue.removeOne(head);
        _sendStep(run);
        return _sendNext(run);
    }
    // A mail to the office goes to the office, whatever game it names.
    const bool office = mail.to == mailOffice();
    _requestGoes(head, -1, std::span<const MailQueueItem>(std::as_const(_queue)).subspan(1));
    const Pending<std::monostate> sent =
        mail.gameId >= 1 && !office
            ? _sendGameMessage(mail)
            : mailSentDone(this, _client->sendMessage(office ? officeMailBody(mail) : mail.body, _me, std::nullopt,
                                                      mail.title, mail.to));
    sent.onDone(this, [this, run, head, mail, office](const Outcome<std::monostate>& o) {
        if (!o.ok() && !refusedOnly(o.failure())) {
            _tellUnsure(run, head);
            return _sendStopped(run, o.failure());
        }
        if (o.ok() && office)
            run->report.messages << u"事務局へお送りしました（"_s + server_addresses::supportMail()
                                        + u" へメールで届きます）。"_s;
        bool keptBack = false;
        if (!o.ok()) {
            run->report.messages << refusedLine(*head, o.failure());
            const int status = refusalStatus(o.failure());
            if (office && (status == 429 || status == 503)) {
                keptBack = true;
                run->report.messages << officeKeptBackText();
            } else if (status == 409 || status == 429) {
                keptBack = true;
                if (!run->report.messages.contains(keptBackText()))
                    run->report.messages << keptBackText();
            }
        }
        if (keptBack) {
            _requestSpent(head);
            run->kept << head;
        } else {
            _requestAnswered(head, o.ok() ? Answer::taken : Answer::refused);
        }
        _queue.removeOne(head);
        _sendStep(run);
        _sendNext(run);
    });
}

void MailRoomState::_sendDraft(const std::shared_ptr<SendRun>& run, const MailQueueItem& head, const MailMoveDraft& d,
                               qint64 moves)
{
    _requestGoes(head, moves);
    Pending<std::monostate> sent;
    if (d.endgame) {
        sent = _client->endgameSend(d.gameId, d.color).map(this, [](const std::optional<MailSnapshot>&) {
            return std::monostate{};
        });
    } else {
        const MailLines lines = d.anticipation.value_or(MailLines{});
        const Pending<MailPlayResult> played = d.pass ? _client->pass(d.gameId, d.color, d.seconds, lines)
                                                      : _client->play(d.gameId, d.color, d.x, d.y, lines, d.seconds);
        sent = played.map(this, [run, d](const MailPlayResult& r) {
            if (r.result)
                run->report.messages << u"対局#"_s + QString::number(d.gameId)
                                            + u"：対局が終了しました。結果は完了箱でご確認ください"_s;
            else if (r.hit)
                run->report.answered << d.gameId;
            else if (d.pass && r.snapshot && r.snapshot->status == u"negotiation"_s)
                run->report.negotiation << d.gameId;
            return std::monostate{};
        });
    }
    sent.onDone(this, [this, run, head, d](const Outcome<std::monostate>& o) {
        if (!o.ok() && !refusedOnly(o.failure()))
            return _sendStopped(run, o.failure());
        _requestAnswered(head, o.ok() ? Answer::taken : Answer::refused);
        if (o.ok() || !d.endgame)
            return _draftDone(run, head, d, o);
        // A proposal refused as no longer waiting was sent already (by this room before, or
        // by another): it leaves without a word of refusal.
        _client->snapshot(d.gameId, d.color).onDone(this, [this, run, head, d, o](const Outcome<MailSnapshot>& state) {
            const bool sentBefore = state.ok() && draftStandsIn(d, -1, state.value()) == MailRowFate::stands;
            _draftDone(run, head, d, sentBefore ? Outcome<std::monostate>::success({}) : o);
        });
    });
}

void MailRoomState::_draftDone(const std::shared_ptr<SendRun>& run, const MailQueueItem& head, const MailMoveDraft& d,
                               const Outcome<std::monostate>& o)
{
    // Accepted or refused, the row leaves now, before its mails go out, so a failure while
    // they go never sends it twice. A refused row's mails wait for the end of the run.
    if (!o.ok())
        run->report.messages << refusedLine(*head, o.failure());
    _queue.removeOne(head);
    _sendStep(run);
    if (!o.ok())
        return _sendNext(run);
    _sendAttached(run, d.gameId, d.color);
}

void MailRoomState::_sendAttached(const std::shared_ptr<SendRun>& run, qint64 gameId, int colour)
{
    // The mails stay in the run's map until each has its answer: a failure of the line
    // puts the rest back in the queue from there.
    const auto it = run->attach.mails.find(gameId);
    if (it == run->attach.mails.end() || it->isEmpty()) {
        run->attach.mails.remove(gameId);
        return _sendNext(run);
    }
    const MailQueueItem head = it->first();
    if (_mailDecided(run, head)) {
        it->removeFirst();
        _sendStep(run);
        return _sendAttached(run, gameId, colour);
    }
    const MailDraft& mail = std::get<MailDraft>(*head);
    _requestGoes(head, -1, std::span<const MailQueueItem>(std::as_const(*it)).subspan(1));
    _client->attachMessage(gameId, colour, mail.body, mail.title)
        .onDone(this, [this, run, gameId, colour, head](const Outcome<std::monostate>& o) {
            if (!o.ok() && !refusedOnly(o.failure())) {
                _tellUnsure(run, head);
                return _sendStopped(run, o.failure());
            }
            run->attach.mails[gameId].removeOne(head);
            _attachedDone(run, head, o);
            _sendStep(run);
            _sendAttached(run, gameId, colour);
        });
}

void MailRoomState::_sendLeftovers(const std::shared_ptr<SendRun>& run)
{
    for (const qint64 game : std::as_const(run->attach.games)) {
        const auto it = run->attach.mails.find(game);
        if (it == run->attach.mails.end() || it->isEmpty())
            continue;
        const MailQueueItem head = it->first();
        if (_mailDecided(run, head)) {
            run->attach.mails[game].removeFirst();
            _sendStep(run);
            return _sendLeftovers(run);
        }
        _requestGoes(head, -1, std::span<const MailQueueItem>(std::as_const(*it)).subspan(1));
        _sendGameMessage(std::get<MailDraft>(*head)).onDone(this, [this, run, game, head](const Outcome<std::monostate>& o) {
            if (!o.ok() && !refusedOnly(o.failure())) {
                _tellUnsure(run, head);
                return _sendStopped(run, o.failure());
            }
            run->attach.mails[game].removeOne(head);
            _attachedDone(run, head, o);
            _sendStep(run);
            _sendLeftovers(run);
        });
        return;
    }
    run->attach.mails.clear();
    _sendEnded(run);
}

void MailRoomState::_sendStopped(const std::shared_ptr<SendRun>& run, const Failure& failure)
{
    _status = kvPrefixed(u"送信失敗："_s, failure) + u"（残り"_s + QString::number(_queue.size()) + u"件）"_s;
    _queue += run->attach.takeAll();
    _sendEnded(run);
}

void MailRoomState::_sendEnded(const std::shared_ptr<SendRun>& run)
{
    _queue += run->kept;
    run->kept.clear();
    _run.reset();
    _refillFromTail();
    // The answers reach the store before the closing save, which may spend their entries.
    _requestsNotGone();
    _writeRequests();
    _update();
    emit sendHandled();
    _saveQueueNow().onDone(this, [this, run](const Outcome<std::monostate>&) {
        // The run's own refresh may change the queue it leaves.
        _runEnding = true;
        const Pending<std::monostate> refreshed = _refreshSilent();
        _runEnding = false;
        refreshed.onDone(this, [this, run](const Outcome<std::monostate>&) {
            _sending = false;
            _update();
            // What that refresh changed is saved as after any change.
            _queueDirty();
            run->done.resolve(run->report);
        });
    });
}

MailSendQueue MailRoomState::_runHeld() const
{
    if (!_run)
        return {};
    MailSendQueue rows = _run->kept;
    for (const MailSendQueue& mails : std::as_const(_run->attach.mails))
        rows += mails;
    return rows;
}

void MailRoomState::_attachedDone(const std::shared_ptr<SendRun>& run, const MailQueueItem& mail,
                                  const Outcome<std::monostate>& o)
{
    if (o.ok())
        return _requestAnswered(mail, Answer::taken);
    if (run->attachedRefused(mail, o.failure()))
        return _requestSpent(mail);
    _requestAnswered(mail, Answer::refused);
}

void MailRoomState::_tellUnsure(const std::shared_ptr<SendRun>& run, const MailQueueItem& row)
{
    if (const qsizetype at = _requestAt(row); at >= 0)
        _requests[at].told = true;
    run->report.messages << unsureLine(*row);
}

bool MailRoomState::_holdUnsure(const std::shared_ptr<SendRun>& run, const MailQueueItem& row)
{
    const qsizetype at = _requestAt(row);
    if (at < 0 || !_requests.at(at).went || _requests.at(at).told)
        return false;
    _tellUnsure(run, row);
    run->kept << row;
    return true;
}

bool MailRoomState::_mailDecided(const std::shared_ptr<SendRun>& run, const MailQueueItem& row)
{
    const qsizetype at = _requestAt(row);
    if (at < 0 || !_requests.at(at).went || _requests.at(at).answer == Answer::none)
        return _holdUnsure(run, row);
    run->report.messages << answeredBeforeLine(*row, _requests.at(at).answer);
    return true;
}

Pending<std::monostate> MailRoomState::_sendGameMessage(const MailDraft& mail)
{
    Promise<std::monostate> sent;
    _client->gameSeat(mail.gameId).onDone(this, [this, mail, sent](const Outcome<MailGameSeat>& seat) {
        const std::optional<int> colour = seat.ok() ? mailMySeatOf(seat.value(), _me) : std::nullopt;
        const Pending<std::monostate> request =
            colour ? _client->attachMessage(mail.gameId, *colour, mail.body, mail.title)
                   : mailSentDone(this, _client->sendMessage(mail.body, _me, mail.gameId, mail.title, mail.to));
        request.onDone(this, [sent](const Outcome<std::monostate>& o) {
            if (o.ok())
                sent.resolve({});
            else
                sent.reject(o.failure());
        });
    });
    return sent.pending();
}
