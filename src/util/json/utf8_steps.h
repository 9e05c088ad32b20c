#pragma once

#include <QByteArrayView>

#include <functional>

// A UTF-8 text checked a piece at a time, for a text read across turns of the loop: it
// finds a text that is not UTF-8 as QByteArrayView::isValidUtf8 does. The text must
// outlive it.
class Utf8Steps {
public:
    // `check`, when given, sees each piece after it and may refuse the text.
    explicit Utf8Steps(QByteArrayView utf8, std::function<bool(QByteArrayView)> check = {});

    // Checks about `bytes` more bytes; true once the whole text is checked or refused.
    bool step(qsizetype bytes);
    // Once ended: whether the text is UTF-8 and was not refused.
    bool valid() const { return _valid; }

private:
    QByteArrayView _utf8;
    std::function<bool(QByteArrayView)> _check;
    qsizetype _at = 0;
    bool _valid = true;
};
