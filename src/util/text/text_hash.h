#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>

// A seeded hash of a text, for QHash and QSet keys on hot paths. Qt's own hash of a text
// under 16 bytes pairs a wide masked load with legacy SSE steps, and processors that
// charge for that switch take 30 times as long as for a longer text (125 to 180 ns
// against 4 to 9 ns a hash, measured on the build machines). A short text is hashed here
// as two words mixed with the seed, as Qt mixes an integer key (13 ns there); a longer
// one by Qt.
size_t kvTextHash(QStringView text, size_t seed = 0) noexcept;

// A text keyed by kvTextHash.
struct KvTextKey {
    QString text;
    friend bool operator==(const KvTextKey&, const KvTextKey&) = default;
    friend size_t qHash(const KvTextKey& key, size_t seed = 0) noexcept { return kvTextHash(key.text, seed); }
};

// A text keyed by kvTextHash without a copy, for a table that its texts outlive.
struct KvTextView {
    QStringView text;
    KvTextView(const QString& held) : text(held) {}
    KvTextView(QString&&) = delete;  // a temporary would leave the key dangling
    friend bool operator==(KvTextView a, KvTextView b) noexcept { return a.text == b.text; }
    friend size_t qHash(KvTextView key, size_t seed = 0) noexcept { return kvTextHash(key.text, seed); }
};
