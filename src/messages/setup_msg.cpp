/*
 * Joins the plain decimal digits of any `n` to a fixed suffix.
 */
#include "messages/setup_msg.h"

QString SetupMsg::boardName(int n)
{
    return QString::number(n) + QStringLiteral("路盤");
}
