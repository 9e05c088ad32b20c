/*
 * Composes the three screen titles through one helper and returns fixed sentences for what the
 * study room's messages lost; no notice takes a count or a name.
 */
#include "messages/kt_msg.h"

using namespace Qt::StringLiterals;

namespace {

QString ktTitle(const QString& name, const QString& screen)
{
    const QString dash = u" − "_s;
    // The name brings its own dash, so an empty name leaves one dash between program and screen
    // instead of two in a row.
    return u"コルヴァン"_s + dash + (name.isEmpty() ? QString() : name + dash) + screen;
}

}  // namespace

QString KtMsg::kentouTitle(const QString& name)
{
    return ktTitle(name, u"検討画面"_s);
}

QString KtMsg::sakuzuTitle(const QString& name)
{
    return ktTitle(name, u"作図画面"_s);
}

QString KtMsg::saiseiTitle(const QString& name)
{
    return ktTitle(name, u"再生画面"_s);
}

QString KtMsg::roomCutNotice()
{
    return u"検討室から届いた長すぎる文や手順は、途中までを表示しています。"_s;
}

QString KtMsg::roomTextFullNotice()
{
    return u"検討の文章が多すぎるため、これより後に届いた文章は表示できません。"_s;
}

QString KtMsg::roomLinesFullNotice()
{
    return u"参考図が多すぎるため、これより後に届いた参考図は表示できません。"_s;
}

QString KtMsg::roomMarksFullNotice()
{
    return u"印が多すぎるため、これより後に届いた印は表示できません。"_s;
}

QString KtMsg::roomLineUnreadNotice()
{
    return u"検討室から届いた読めない参考図を読み飛ばしました。"_s;
}
