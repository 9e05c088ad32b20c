/*
 * Sorts the ways a study is opened and picks the wording of its invitation. Each of the five
 * launches belongs to exactly one of afterTheGame and watchesTheEnd. A new one entered in neither
 * would count as not after the game and also go unwatched.
 */
#include "net/study/review_launch.h"

using namespace Qt::StringLiterals;

namespace review_launch {

bool afterTheGame(ReviewLaunch launch)
{
    return launch == ReviewLaunch::postgameObserve || launch == ReviewLaunch::postgameOpp
        || launch == ReviewLaunch::postgameSelf;
}

bool watchesTheEnd(ReviewLaunch launch)
{
    return launch == ReviewLaunch::ingame || launch == ReviewLaunch::observe;
}

QString inviteQuestion(ReviewLaunch launch)
{
    switch (launch) {
    case ReviewLaunch::ingame:
        return u"相手方が対局検討を要望されてます。よろしければ、ご一緒に検討されませんか？"_s;
    case ReviewLaunch::observe:
        return u"観戦者が観戦検討を始められました。よろしければ、ご一緒に検討されませんか？"_s;
    case ReviewLaunch::postgameOpp:
        return u"相手方が局後検討を始められました。よろしければ、ご一緒に検討されませんか？"_s;
    case ReviewLaunch::postgameObserve:
    case ReviewLaunch::postgameSelf:
        // These two share the wording after the switch, which has no default, so a compiler can
        // warn of an unlisted launch.
        break;
    }
    return u"対局者が局後検討を始められました。よろしければ、ご一緒に検討されませんか？"_s;
}

QString inviteAccept(ReviewLaunch launch)
{
    return launch == ReviewLaunch::ingame ? u"はい(Y)"_s : u"検討"_s;
}

QString inviteDecline(ReviewLaunch launch)
{
    return launch == ReviewLaunch::ingame ? u"いいえ(N)"_s : u"辞退"_s;
}

}  // namespace review_launch
