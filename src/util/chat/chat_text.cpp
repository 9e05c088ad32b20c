#include "util/chat/chat_text.h"

#include <algorithm>

namespace chat_text {
namespace {

bool chatTextActsOnDirection(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

QString shownPlain(const QString& text)
{
    const auto plain = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= 0x20 && u != 0x7F && !(u >= 0x80 && u < 0xA0) && !chatTextActsOnDirection(u);
    };
    if (std::all_of(text.cbegin(), text.cend(), plain))
        return text;
    QString shown;
    shown.reserve(text.size() + 8);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (plain(c))
            shown.append(c);
        else if (u < 0x20)
            shown.append(QChar(char16_t(0x2400 + u)));
        else if (u == 0x7F)
            shown.append(QChar(char16_t(0x2421)));
        else
            shown.append(QStringLiteral("[U+") + QString::number(int(u), 16).toUpper().rightJustified(4, u'0')
                         + u']');
    }
    return shown;
}

}  // namespace chat_text
