/*
 * Puts a diagram count into fixed sentences; the count is not tested, so 0 is printed like any
 * other number and the caller decides whether to show the text.
 */
#include "messages/refs_msg_346.h"

using namespace Qt::StringLiterals;

QString RefsMsg346::confirmBody(qint64 n)
{
    return u"まだ送っていない、ご自分の参考図 "_s + QString::number(n) + u"図を、相手の方へ送ります（図ごとの検討文章と作図の印も一緒に送ります）。相手の方の受信箱に便が1通届き、その対局の棋譜に残ります（お二人とも、いつでも完了箱の［検討］で見られます）。"_s;
}

QString RefsMsg346::sent(qint64 n)
{
    return u"参考図 "_s + QString::number(n) + u"図を相手の方へ送りました"_s;
}

QString RefsMsg346::loaded(qint64 n)
{
    return u"お送りいただいた参考図・お送りした参考図 "_s + QString::number(n) + u"図を読み込みました（〔　〕の名は送った方）"_s;
}
