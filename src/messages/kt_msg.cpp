#include "messages/kt_msg.h"

using namespace Qt::StringLiterals;

namespace {

QString ktTitle(const QString& name, const QString& screen)
{
    const QString dash = u" − "_s;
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
