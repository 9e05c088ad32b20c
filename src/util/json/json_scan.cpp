#include "util/json/json_scan.h"

#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace kvjson {

namespace {

// What the library's parser passes for the size of a list or object still to come.
constexpr std::size_t kScanSizeUnknown = std::size_t(-1);

bool scanDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

int scanHexDigit(unsigned char c)
{
    if (scanDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads one text in one pass without recursion: the open lists and objects are a stack, so
// nesting costs no call depth. Every step either hands the handler the next event of the
// text or stops with the reason.
class JsonScanner {
public:
    JsonScanner(QByteArrayView utf8, nlohmann::json_sax<Json>& handler)
        : _p(reinterpret_cast<const unsigned char*>(utf8.data())), _end(_p + utf8.size()), _handler(handler)
    {
    }

    ScanEnd run()
    {
        if (!_p)
            return ScanEnd::unsure;
        skipSpace();
        for (;;) {
            Next next = value();
            while (next == Next::afterValue)
                next = afterValue();
            if (next == Next::stop)
                return _outcome;
            skipSpace();
        }
    }

private:
    // What follows a step: a value, the end of a value (a comma, a closing bracket or the
    // end of the text), or nothing because the reading stopped.
    enum class Next { value, afterValue, stop };

    Next stop(ScanEnd outcome)
    {
        _outcome = outcome;
        return Next::stop;
    }
    Next handled(bool accepted) { return accepted ? Next::afterValue : stop(ScanEnd::refused); }

    void skipSpace()
    {
        while (_p < _end && (*_p == ' ' || *_p == '\t' || *_p == '\n' || *_p == '\r'))
            ++_p;
    }

    Next value()
    {
        if (_p == _end)
            return stop(ScanEnd::unsure);
        switch (*_p) {
        case '{':
            ++_p;
            if (!_handler.start_object(kScanSizeUnknown))
                return stop(ScanEnd::refused);
            skipSpace();
            if (_p < _end && *_p == '}') {
                ++_p;
                return handled(_handler.end_object());
            }
            _open.append(true);
            return key() ? Next::value : Next::stop;
        case '[':
            ++_p;
            if (!_handler.start_array(kScanSizeUnknown))
                return stop(ScanEnd::refused);
            skipSpace();
            if (_p < _end && *_p == ']') {
                ++_p;
                return handled(_handler.end_array());
            }
            _open.append(false);
            return Next::value;
        case '"':
            ++_p;
            if (!string())
                return stop(ScanEnd::unsure);
            return handled(_handler.string(_text));
        case 't':
            return word("true") ? handled(_handler.boolean(true)) : stop(ScanEnd::unsure);
        case 'f':
            return word("false") ? handled(_handler.boolean(false)) : stop(ScanEnd::unsure);
        case 'n':
            return word("null") ? handled(_handler.null()) : stop(ScanEnd::unsure);
        default:
            return *_p == '-' || scanDigit(*_p) ? number() : stop(ScanEnd::unsure);
        }
    }

    // Closes what ends here; then a comma leads to the next value (after its key in an
    // object), and the end of the text ends the reading when nothing is open.
    Next afterValue()
    {
        skipSpace();
        if (_open.isEmpty())
            return stop(_p == _end ? ScanEnd::read : ScanEnd::unsure);
        if (_p == _end)
            return stop(ScanEnd::unsure);
        const bool inObject = _open.last();
        if (*_p == (inObject ? '}' : ']')) {
            ++_p;
            _open.removeLast();
            return handled(inObject ? _handler.end_object() : _handler.end_array());
        }
        if (*_p != ',')
            return stop(ScanEnd::unsure);
        ++_p;
        skipSpace();
        if (inObject && !key())
            return Next::stop;
        return Next::value;
    }

    // A member's key and its colon.
    bool key()
    {
        if (_p == _end || *_p != '"') {
            _outcome = ScanEnd::unsure;
            return false;
        }
        ++_p;
        if (!string()) {
            _outcome = ScanEnd::unsure;
            return false;
        }
        if (!_handler.key(_text)) {
            _outcome = ScanEnd::refused;
            return false;
        }
        skipSpace();
        if (_p == _end || *_p != ':') {
            _outcome = ScanEnd::unsure;
            return false;
        }
        ++_p;
        skipSpace();
        return true;
    }

    bool word(const char* literal)
    {
        const std::size_t n = std::strlen(literal);
        if (std::size_t(_end - _p) < n || std::memcmp(_p, literal, n) != 0)
            return false;
        _p += n;
        return true;
    }

    // The grammar of a JSON number; integers within 64 bits and reals well inside the
    // double range are read here, the rest by the library.
    Next number()
    {
        const unsigned char* const start = _p;
        const bool negative = *_p == '-';
        if (negative)
            ++_p;
        bool nonZeroDigit = false;
        if (_p < _end && *_p == '0') {
            ++_p;
        } else if (_p < _end && scanDigit(*_p)) {
            nonZeroDigit = true;
            while (_p < _end && scanDigit(*_p))
                ++_p;
        } else {
            return stop(ScanEnd::unsure);
        }
        const unsigned char* const integerEnd = _p;
        bool integer = true;
        if (_p < _end && *_p == '.') {
            integer = false;
            ++_p;
            if (_p == _end || !scanDigit(*_p))
                return stop(ScanEnd::unsure);
            for (; _p < _end && scanDigit(*_p); ++_p)
                nonZeroDigit = nonZeroDigit || *_p != '0';
        }
        if (_p < _end && (*_p == 'e' || *_p == 'E')) {
            integer = false;
            ++_p;
            if (_p < _end && (*_p == '+' || *_p == '-'))
                ++_p;
            if (_p == _end || !scanDigit(*_p))
                return stop(ScanEnd::unsure);
            while (_p < _end && scanDigit(*_p))
                ++_p;
        }
        if (integer)
            return integerNumber(start + (negative ? 1 : 0), integerEnd, negative);
        return realNumber(start, nonZeroDigit);
    }

    // Unsigned when positive and signed when negative, as the library reads them; beyond
    // 64 bits the library makes a real of it.
    Next integerNumber(const unsigned char* first, const unsigned char* last, bool negative)
    {
        constexpr quint64 kMax = std::numeric_limits<quint64>::max();
        quint64 magnitude = 0;
        for (const unsigned char* d = first; d < last; ++d) {
            const quint64 digit = *d - '0';
            if (magnitude > (kMax - digit) / 10)
                return stop(ScanEnd::unsure);
            magnitude = magnitude * 10 + digit;
        }
        if (!negative)
            return handled(_handler.number_unsigned(magnitude));
        constexpr quint64 kLowest = quint64(1) << 63;
        if (magnitude > kLowest)
            return stop(ScanEnd::unsure);
        const qint64 n = magnitude == kLowest ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
        return handled(_handler.number_integer(n));
    }

    // Correctly rounded like the library's reading; at the ends of the range (beyond the
    // largest real, below the smallest normal one) the library decides.
    Next realNumber(const unsigned char* start, bool nonZeroDigit)
    {
        const char* const first = reinterpret_cast<const char*>(start);
        const char* const last = reinterpret_cast<const char*>(_p);
        double d = 0;
        const auto [end, error] = std::from_chars(first, last, d);
        if (error != std::errc() || end != last || !std::isfinite(d))
            return stop(ScanEnd::unsure);
        if (d == 0 ? nonZeroDigit : std::fabs(d) < std::numeric_limits<double>::min())
            return stop(ScanEnd::unsure);
        _text.assign(first, last);
        return handled(_handler.number_float(d, _text));
    }

    // The rest of a string after its opening quote, into _text: printable ASCII and
    // well-formed UTF-8 as they are, escapes decoded; false for anything the library
    // refuses (a control character, a malformed byte sequence or escape, no closing quote).
    bool string()
    {
        _text.clear();
        for (;;) {
            const unsigned char* const run = _p;
            while (_p < _end) {
                const unsigned char c = *_p;
                if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\')
                    ++_p;
                else if (c < 0x80 || !multiByte())
                    break;
            }
            _text.append(reinterpret_cast<const char*>(run), std::size_t(_p - run));
            if (_p == _end)
                return false;
            if (*_p == '"') {
                ++_p;
                return true;
            }
            if (*_p != '\\' || !escape())
                return false;
        }
    }

    // Steps over one well-formed UTF-8 sequence of two to four bytes (no overlong forms,
    // no surrogates, nothing beyond U+10FFFF).
    bool multiByte()
    {
        const unsigned char lead = *_p;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        int tail = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            tail = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            tail = 2;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            tail = 3;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (_end - _p <= tail || _p[1] < low || _p[1] > high)
            return false;
        for (int i = 2; i <= tail; ++i)
            if (_p[i] < 0x80 || _p[i] > 0xBF)
                return false;
        _p += tail + 1;
        return true;
    }

    bool escape()
    {
        ++_p;
        if (_p == _end)
            return false;
        const unsigned char c = *_p++;
        switch (c) {
        case '"':
        case '\\':
        case '/':
            _text += char(c);
            return true;
        case 'b':
            _text += '\b';
            return true;
        case 'f':
            _text += '\f';
            return true;
        case 'n':
            _text += '\n';
            return true;
        case 'r':
            _text += '\r';
            return true;
        case 't':
            _text += '\t';
            return true;
        case 'u':
            return unicodeEscape();
        default:
            return false;
        }
    }

    // \uXXXX, a surrogate pair as two of them; a lone surrogate is refused.
    bool unicodeEscape()
    {
        const int first = hex4();
        if (first < 0 || (first >= 0xDC00 && first <= 0xDFFF))
            return false;
        char32_t codePoint = char32_t(first);
        if (first >= 0xD800 && first <= 0xDBFF) {
            if (_end - _p < 2 || _p[0] != '\\' || _p[1] != 'u')
                return false;
            _p += 2;
            const int second = hex4();
            if (second < 0xDC00 || second > 0xDFFF)
                return false;
            codePoint = 0x10000 + (char32_t(first - 0xD800) << 10) + char32_t(second - 0xDC00);
        }
        appendUtf8(codePoint);
        return true;
    }

    int hex4()
    {
        if (_end - _p < 4)
            return -1;
        int n = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = scanHexDigit(_p[i]);
            if (digit < 0)
                return -1;
            n = n * 16 + digit;
        }
        _p += 4;
        return n;
    }

    void appendUtf8(char32_t c)
    {
        if (c < 0x80) {
            _text += char(c);
        } else if (c < 0x800) {
            _text += char(0xC0 | (c >> 6));
            _text += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            _text += char(0xE0 | (c >> 12));
            _text += char(0x80 | ((c >> 6) & 0x3F));
            _text += char(0x80 | (c & 0x3F));
        } else {
            _text += char(0xF0 | (c >> 18));
            _text += char(0x80 | ((c >> 12) & 0x3F));
            _text += char(0x80 | ((c >> 6) & 0x3F));
            _text += char(0x80 | (c & 0x3F));
        }
    }

    const unsigned char* _p;
    const unsigned char* const _end;
    nlohmann::json_sax<Json>& _handler;
    QVarLengthArray<bool, 64> _open;  // the open lists and objects, innermost last; true for an object
    std::string _text;                 // the last string or number read
    ScanEnd _outcome = ScanEnd::unsure;
};

}  // namespace

ScanEnd scan(QByteArrayView utf8, nlohmann::json_sax<Json>& handler)
{
    return JsonScanner(utf8, handler).run();
}

}  // namespace kvjson
