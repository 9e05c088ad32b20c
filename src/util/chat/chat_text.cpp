/*
 * Replaces acting characters by visible signs in one pass, or returns the text as it is when it
 * has none. Both paths rely on the same test, so they cannot disagree.
 */
#include "util/chat/chat_text.h"

#include <algorithm>

namespace chat_text {
namespace {

bool chatTextIsPlain(QChar c)
{
    // Works on single UTF-16 units; surrogates pass, so characters outside the basic plane stay
    // whole.
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
        return false;
    return !((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069));
}

}  // namespace

QString shownPlain(const QString& text)
{
    if (std::all_of(text.cbegin(), text.cend(), chatTextIsPlain))
        return text;
    QString shown;
    shown.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // A CR before an LF writes nothing and leaves the sign to the LF: "a\r\nb" becomes "a↵b".
        if (chatTextIsPlain(c))
            shown.append(c);
        else if (u == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            continue;  // CR LF is one line break
        else if (u == u'\n' || u == u'\r')
            shown.append(u'↵');
        else if (u == u'\t')
            shown.append(u'⇥');
        else
            shown.append(QStringLiteral("[U+") + QString::number(int(u), 16).toUpper().rightJustified(4, u'0')
                         + u']');
    }
    return shown;
}

}  // namespace chat_text
