/*
 * Shows the arguments of a correspondence game as plain lines of text under a title bar with a
 * back arrow; the constructor joins what rowsOf returns into one label.
 */
#include "ui/mail/mail_game_stand_in.h"

#include "ui/frame/kv_app_bar.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

MailGameStandIn::MailGameStandIn(MailGameArgs args, QWidget* parent)
    : KvPageOf<MailMoveDraft>(parent), _args(std::move(args))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new KvAppBar(u"メール対局"_s, this);
    bar->addBackArrow();
    column->addWidget(bar);
    auto* rows = new QLabel(rowsOf(_args).join(u'\n'), this);
    rows->setObjectName(u"mailGameRows"_s);
    // Names are shown as they were typed; left to itself, the label could take one for rich text.
    rows->setTextFormat(Qt::PlainText);
    rows->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    rows->setContentsMargins(16, 16, 16, 16);
    column->addWidget(rows, 1);
}

QStringList MailGameStandIn::rowsOf(const MailGameArgs& args)
{
    QString draft = u"なし"_s;
    if (args.draft)
        draft = u"%1（%2, %3）　想定図%4本"_s.arg(args.draft->kind())
                    .arg(args.draft->x)
                    .arg(args.draft->y)
                    .arg(args.draft->anticipation ? args.draft->anticipation->size() : 0);
    return {u"対局：#%1"_s.arg(args.gameId),
            u"手番色：%1"_s.arg(args.colour == 2 ? u"白"_s : u"黒"_s),
            u"自分：%1"_s.arg(args.myName),
            u"相手：%1"_s.arg(args.opponentName),
            u"こども：%1"_s.arg(args.kids ? u"はい"_s : u"いいえ"_s),
            u"部屋：%1"_s.arg(args.roomKind),
            u"知らせ：%1"_s.arg(args.notice),
            u"作り直す便：%1"_s.arg(draft)};
}
