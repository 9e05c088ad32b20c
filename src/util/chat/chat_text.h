#pragma once

#include <QString>

// How a chat shows what members wrote: as plain text, exactly as typed. Characters that
// would act instead of showing (line breaks and other control characters, and the marks
// that reorder the direction of the text around them) are shown as visible signs, so a
// line can neither break the list nor disguise another part of it.
namespace chat_text {

// The text as a chat shows it: a line break (LF, CR or CR LF) as "↵", a tab as "⇥", and
// every other control character and every direction embedding, override and isolate as
// "[U+XXXX]" (signs the Japanese faces carry). Everything else, markup included, is left
// as it is.
QString shownPlain(const QString& text);

}  // namespace chat_text
