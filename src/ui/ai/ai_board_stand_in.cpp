#include "ui/ai/ai_board_stand_in.h"

#include "ui/frame/kv_app_bar.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

AiBoardStandIn::AiBoardStandIn(AiBoardArgs args, QWidget* parent) : KvPage(parent), _args(std::move(args))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new KvAppBar(u"AI検討"_s, this);
    bar->addBackArrow();
    column->addWidget(bar);
    auto* rows = new QLabel(rowsOf(_args).join(u'\n'), this);
    rows->setTextFormat(Qt::PlainText);
    rows->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    rows->setContentsMargins(16, 16, 16, 16);
    column->addWidget(rows, 1);
}

QStringList AiBoardStandIn::rowsOf(const AiBoardArgs& args)
{
    const QString start = args.startMove < 0 ? u"最終"_s : QString::number(args.startMove);
    QStringList rows{u"API：%1"_s.arg(args.apiBase),
                     u"対局：%1（%2）"_s.arg(args.game.gameId, args.game.kind),
                     u"碁盤：%1路　%2手"_s.arg(args.game.size).arg(args.game.moves.size()),
                     u"題名：%1"_s.arg(args.title),
                     u"碁盤方向：%1"_s.arg(args.whiteView ? u"白方"_s : u"黒方"_s),
                     u"開始局面：%1"_s.arg(start)};
    if (args.joint)
        rows << u"合同：検討室"_s;
    return rows;
}
