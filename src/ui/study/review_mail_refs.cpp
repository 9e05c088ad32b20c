// The reference diagrams of a finished correspondence game: loaded once when the study
// opens, and the member's own new lines sent to the opponent on request.
#include "messages/refs_msg_346.h"
#include "net/mail/mail_ref_send.h"
#include "net/mail/mail_refs_346.h"
#include "net/study/kentou_record_sgf.h"
#include "ui/study/review_screen_state.h"
#include "util/async/clock.h"
#include "util/text/code_points.h"

using namespace Qt::StringLiterals;

void ReviewScreenState::_loadMailRefs()
{
    if (!_args.mailRefs || !_args.mailRefs->refsOf || _mailRefsAsked)
        return;
    // Set before the request and not cleared on failure, so one screen asks once; as the failure
    // notice says, another try means opening the study again.
    _mailRefsAsked = true;
    _args.mailRefs->refsOf().onDone(this, [this](const Outcome<QList<MailRefSend>>& sends) {
        if (_gone())
            return;
        if (!sends.ok()) {
            _notice = u"参考図を読み込めませんでした（少し時間をおいて、もう一度お開きください）"_s;
            return _changed();
        }
        // The ids are collected when the answer arrives, not when it was asked for, so lines added
        // in the meantime are included.
        QSet<QString> known;
        for (const RefNode* node : _sess.tree.nodes())
            known.insert(node->id());
        const QList<RefsLoadOp> ops = mail_refs_346::refsLoadOps(sends.value(), known);
        if (ops.isEmpty())
            return;
        // A mark off the board would be painted outside it and written into the record:
        // such marks are dropped. A label is held to the three characters a sending
        // carries, as a longer one is painted over the points beside it.
        const int points = _sess.size * _sess.size;
        QString last;
        for (const RefsLoadOp& op : ops) {
            // A refused line is skipped whole: no id, feed lines or marks are stored for it, and
            // the view will not jump to it.
            if (!_sess.tree.addNodeWithId(op.id, op.parent, op.moves, op.text, op.fromMove).ok)
                continue;
            // _sendMailRefs passes these ids to buildRefsPayload, which keeps lines that came by
            // mail distinguishable from the member's own.
            _mailRefIds.insert(op.id);
            _feedLines.insert(op.id, op.lines);
            if (!op.marks.isEmpty()) {
                Layer layer;
                // Points count from 0: on a 19-line board 360 is kept and 361 dropped. If no mark
                // passes, an empty layer is still stored.
                for (const MailRefMark& mark : op.marks)
                    if (mark.point >= 0 && mark.point < points)
                        layer.insert(mark.point, KtMark{mark.kind, code_points::cut(mark.label, mail_refs_346::kRefsLabelChars)});
                _layers.insert(op.id, layer);
            }
            last = op.id;
        }
        // The view moves to the last line that was added. The open trial and the selections
        // belonged to the position being left, so they go; if every line was refused, the view
        // stays put.
        if (!last.isEmpty()) {
            _followOn = false;
            _theme = last;
            _trialActive = false;
            _trial.clear();
            _sel.clear();
            _markSel.clear();
            _clearInsTrace();
        }
        _notice = RefsMsg346::loaded(ops.size());
        _changed();
    });
}

// Gathers marks and texts, has buildRefsPayload make the payload, asks for a cover through the
// dialog and sends only once that is answered.
void ReviewScreenState::_sendMailRefs()
{
    if (!_args.mailRefs || !_args.mailRefs->sendRefs || _mailRefsSending || _gone())
        return;
    QHash<QString, QList<MailRefMark>> marks;
    for (auto layer = _layers.cbegin(); layer != _layers.cend(); ++layer) {
        QList<MailRefMark>& list = marks[layer.key()];
        for (auto mark = layer->cbegin(); mark != layer->cend(); ++mark)
            list.append(MailRefMark{mark.key(), mark->kind, mark->label});
    }
    QHash<QString, QString> texts;
    const QMap<QString, QString> kentou = review_screen::_kentouTexts(_sess.comments, _sess.tree, _feedLines);
    for (auto it = kentou.cbegin(); it != kentou.cend(); ++it)
        texts.insert(it.key(), it.value());
    const RefsPayload payload =
        mail_refs_346::buildRefsPayload(_args.mailRefs->color, _mailRefIds, marks, _mailRefsSent,
                                        Clock::current().now().toMSecsSinceEpoch(), texts, _sess.tree);
    if (payload.error) {
        _notice = *payload.error;
        return _changed();
    }
    if (!_hooks.refsDialog)
        return;
    _hooks.refsDialog(payload.count).onDone(this, [this, payload](const Outcome<std::optional<QString>>& cover) {
        // Time passes while the dialog is open, so the conditions are checked again: the screen
        // may have closed, or another dialog may have started a sending. An empty answer means the
        // member cancelled.
        if (!cover.ok() || !cover.value() || _gone() || _mailRefsSending)
            return;
        // Raised only now, so a cancelled dialog leaves the send button usable; _opsFirstLine
        // disables it while this is set.
        _mailRefsSending = true;
        _changed();
        // The payload is captured by value, so the ids recorded below are those of this sending
        // even if the tree has changed since.
        _args.mailRefs->sendRefs(payload.nodes, *cover.value()).onDone(this, [this, payload](const Outcome<qint64>& sent) {
            if (_gone())
                return;
            // Cleared on success and failure alike, or the button would stay disabled.
            _mailRefsSending = false;
            if (sent.ok()) {
                // Only a successful sending is recorded. After a failure _mailRefsSent is
                // unchanged, and the next payload is built against the same record.
                for (auto it = payload.idMap.cbegin(); it != payload.idMap.cend(); ++it)
                    _mailRefsSent.insert(it.key(), it.value());
                _notice = RefsMsg346::sent(sent.value());
            } else if (sent.failure().kind == Failure::Kind::mailApi) {
                // This kind of failure carries its own text for the member; other kinds get the
                // general connection message.
                _notice = sent.failure().text;
            } else {
                _notice = u"いまサーバーにつながりませんでした。少し時間をおいて、もう一度お試しください。"_s;
            }
            _changed();
        });
    });
}
