#include "util/text/code_points.h"

namespace code_points {

namespace {

// QChar units taken by the code point that starts at `i`.
qsizetype unitsAt(QStringView text, qsizetype i)
{
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

}  // namespace

qsizetype length(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); i += unitsAt(text, i))
        ++count;
    return count;
}

QString cut(const QString& text, qsizetype limit)
{
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < limit && end < text.size(); ++taken)
        end += unitsAt(text, end);
    return text.first(end);
}

}  // namespace code_points
