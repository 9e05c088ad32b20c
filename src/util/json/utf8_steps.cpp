#include "util/json/utf8_steps.h"

#include <algorithm>
#include <utility>

Utf8Steps::Utf8Steps(QByteArrayView utf8, std::function<bool(QByteArrayView)> check)
    : _utf8(utf8), _check(std::move(check))
{
}

bool Utf8Steps::step(qsizetype bytes)
{
    if (!_valid || _at >= _utf8.size())
        return true;
    // A piece ends before a character, so that each is checked whole: a character cut by
    // the end of a piece would read as no UTF-8.
    qsizetype end = _at + std::min(std::max<qsizetype>(bytes, 4), _utf8.size() - _at);
    if (end < _utf8.size()) {
        qsizetype start = end;
        while (start > _at && (quint8(_utf8.at(start)) & 0xC0) == 0x80)
            --start;
        if (start > _at)
            end = start;
    }
    const QByteArrayView piece = _utf8.sliced(_at, end - _at);
    _at = end;
    _valid = piece.isValidUtf8() && (!_check || _check(piece));
    return !_valid || _at >= _utf8.size();
}
