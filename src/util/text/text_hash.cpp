#include "util/text/text_hash.h"

#include <QHashFunctions>

#include <cstring>

namespace {

// UTF-16 units from which Qt's own hash takes its fast path.
constexpr qsizetype kQtFastUnits = 8;

}  // namespace

size_t kvTextHash(QStringView text, size_t seed) noexcept
{
    // The length goes into the seed: on processors with VAES, Qt 6.4's hash of 16 to 32
    // bytes leaves it out, so "xxxxxxxxx" and "xxxxxxxxxx" fall into one bucket.
    if (text.size() >= kQtFastUnits)
        return qHashBits(text.utf16(), size_t(text.size()) * sizeof(char16_t),
                         seed ^ qHash(size_t(text.size()), seed));
    // At most 14 bytes: the length goes in the top two, so "a" and "a\0" differ.
    quint64 words[2] = {};
    if (!text.isEmpty())
        std::memcpy(words, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    words[1] |= quint64(text.size()) << 48;
    return qHash(words[1], qHash(words[0], seed));
}
