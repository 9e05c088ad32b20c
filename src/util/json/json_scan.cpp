#include "util/json/json_scan.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace kvjson {

namespace {

// What the library's parser passes for the size of a list or object still to come.
constexpr std::size_t kScanSizeUnknown = std::size_t(-1);

bool scanDigit(char32_t c)
{
    return c >= '0' && c <= '9';
}

int scanHexDigit(char32_t c)
{
    if (scanDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

class ScanRunner {
public:
    virtual ~ScanRunner() = default;
    // Reads on until the text ends or at least `units` more code units are read: none while
    // there is more to read.
    virtual std::optional<ScanEnd> run(qsizetype units) = 0;
};

namespace {

// Reads one text in one pass without recursion: the open lists and objects are a stack, so
// nesting costs no call depth. Every step either hands the handler the next event of the
// text or stops with the reason. All it holds between steps is in its members, so the
// reading can pause between any two steps and go on later. A text is read in UTF-16
// (char16_t) or, already checked to be UTF-8, in its bytes (uchar), whose characters
// beyond ASCII go into texts as they are.
template <class Unit>
class JsonScanner final : public ScanRunner {
public:
    JsonScanner(const Unit* text, qsizetype size, ScanHandler& handler)
        : _p(text), _end(text + size), _handler(handler)
    {
    }

    std::optional<ScanEnd> run(qsizetype units) override
    {
        if (!_p)
            return ScanEnd::broken;
        const Unit* const pause = units < _end - _p ? _p + units : _end;
        if (!_begun) {
            _begun = true;
            skipByteOrderMark();
            skipSpace();
        }
        for (;;) {
            if (_next == Next::value)
                _next = value();
            while (_next == Next::afterValue) {
                if (_p >= pause && _p < _end)
                    return std::nullopt;
                _next = afterValue();
            }
            if (_next == Next::stop)
                return _outcome;
            skipSpace();
            if (_p >= pause && _p < _end)
                return std::nullopt;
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

    // The library passes over a UTF-8 byte-order mark at the very start of a text.
    void skipByteOrderMark()
    {
        if constexpr (std::is_same_v<Unit, char16_t>) {
            if (_p < _end && *_p == 0xFEFF)
                ++_p;
        } else {
            if (_end - _p >= 3 && _p[0] == 0xEF && _p[1] == 0xBB && _p[2] == 0xBF)
                _p += 3;
        }
    }

    void skipSpace()
    {
        while (_p < _end && (*_p == ' ' || *_p == '\t' || *_p == '\n' || *_p == '\r'))
            ++_p;
    }

    Next value()
    {
        if (_p == _end)
            return stop(ScanEnd::broken);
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
            if (const std::optional<Next> after = knownEntries(true))
                return *after;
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
            return knownEntries(false).value_or(Next::value);
        case '"':
            ++_p;
            if (!string())
                return stop(ScanEnd::broken);
            return handled(_handler.string(_text));
        case 't':
            return word("true") ? handled(_handler.boolean(true)) : stop(ScanEnd::broken);
        case 'f':
            return word("false") ? handled(_handler.boolean(false)) : stop(ScanEnd::broken);
        case 'n':
            return word("null") ? handled(_handler.null()) : stop(ScanEnd::broken);
        default:
            return *_p == '-' || scanDigit(*_p) ? number() : stop(ScanEnd::broken);
        }
    }

    // The first entry of a list or member of an object: the handler may take some of them
    // without their events; the reading goes on after those. None when it takes none.
    std::optional<Next> knownEntries(bool object)
    {
        // Only a text in UTF-16 offers its entries to the handler.
        if constexpr (std::is_same_v<Unit, char16_t>) {
            const ScanHandler::Entries entries = _handler.entries(QStringView(_p, _end), object);
            if (entries.track) {
                _tracked = _open.size();
                _trackedFrom = _p;
            }
            if (entries.known <= 0 || entries.known > _end - _p)
                return std::nullopt;
            _p += entries.known;
            return afterEntry();
        } else {
            return std::nullopt;
        }
    }

    Next afterValue()
    {
        if (_open.size() == _tracked)
            _handler.entryEnd(_p - _trackedFrom);
        return afterEntry();
    }

    // Closes what ends here; then a comma leads to the next value (after its key in an
    // object), and the end of the text ends the reading when nothing is open. To the
    // library a null character is the end of the text.
    Next afterEntry()
    {
        skipSpace();
        if (_open.isEmpty())
            return stop(_p == _end || *_p == 0 ? ScanEnd::read : ScanEnd::broken);
        if (_p == _end)
            return stop(ScanEnd::broken);
        const bool inObject = _open.last();
        if (*_p == (inObject ? '}' : ']')) {
            ++_p;
            if (_open.size() == _tracked)
                _tracked = -1;
            _open.removeLast();
            return handled(inObject ? _handler.end_object() : _handler.end_array());
        }
        if (*_p != ',')
            return stop(ScanEnd::broken);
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
            _outcome = ScanEnd::broken;
            return false;
        }
        ++_p;
        if (!string()) {
            _outcome = ScanEnd::broken;
            return false;
        }
        if (!_handler.key(_text)) {
            _outcome = ScanEnd::refused;
            return false;
        }
        skipSpace();
        if (_p == _end || *_p != ':') {
            _outcome = ScanEnd::broken;
            return false;
        }
        ++_p;
        skipSpace();
        return true;
    }

    bool word(std::string_view literal)
    {
        if (std::size_t(_end - _p) < literal.size() || !std::equal(literal.begin(), literal.end(), _p))
            return false;
        _p += literal.size();
        return true;
    }

    // The grammar of a JSON number.
    Next number()
    {
        const Unit* const start = _p;
        const bool negative = *_p == '-';
        if (negative)
            ++_p;
        if (_p < _end && *_p == '0') {
            ++_p;
        } else if (_p < _end && scanDigit(*_p)) {
            while (_p < _end && scanDigit(*_p))
                ++_p;
        } else {
            return stop(ScanEnd::broken);
        }
        const Unit* const integerEnd = _p;
        bool integer = true;
        if (_p < _end && *_p == '.') {
            integer = false;
            ++_p;
            if (_p == _end || !scanDigit(*_p))
                return stop(ScanEnd::broken);
            while (_p < _end && scanDigit(*_p))
                ++_p;
        }
        if (_p < _end && (*_p == 'e' || *_p == 'E')) {
            integer = false;
            ++_p;
            if (_p < _end && (*_p == '+' || *_p == '-'))
                ++_p;
            if (_p == _end || !scanDigit(*_p))
                return stop(ScanEnd::broken);
            while (_p < _end && scanDigit(*_p))
                ++_p;
        }
        if (integer)
            return integerNumber(start, integerEnd, negative);
        return realNumber(start);
    }

    // Unsigned when positive and signed when negative, as the library reads them; beyond
    // 64 bits the library makes a real of it.
    Next integerNumber(const Unit* start, const Unit* last, bool negative)
    {
        constexpr quint64 kMax = std::numeric_limits<quint64>::max();
        quint64 magnitude = 0;
        for (const Unit* d = start + (negative ? 1 : 0); d < last; ++d) {
            const quint64 digit = quint64(*d - '0');
            if (magnitude > (kMax - digit) / 10)
                return realNumber(start);
            magnitude = magnitude * 10 + digit;
        }
        if (!negative)
            return handled(_handler.number_unsigned(magnitude));
        constexpr quint64 kLowest = quint64(1) << 63;
        if (magnitude > kLowest)
            return realNumber(start);
        const qint64 n = magnitude == kLowest ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
        return handled(_handler.number_integer(n));
    }

    // Correctly rounded, as the library reads a real (with strtod, which rounds the same
    // way): beyond the largest real it is no number to the library, which refuses the
    // text, and below the smallest one it is a zero of its sign.
    Next realNumber(const Unit* start)
    {
        // The number's characters are all ASCII: its spelling as the library passes it.
        _text.resize(std::size_t(_p - start));
        std::transform(start, _p, _text.begin(), [](Unit c) { return char(c); });
        double d = 0;
        const char* const last = _text.data() + _text.size();
        const auto [end, error] = std::from_chars(_text.data(), last, d);
        if (error == std::errc::result_out_of_range) {
            if (beyondOne(_text))
                return stop(ScanEnd::broken);
            d = _text.front() == '-' ? -0.0 : 0.0;
        } else if (error != std::errc() || end != last) {
            return stop(ScanEnd::broken);
        }
        return handled(_handler.number_float(d, _text));
    }

    // Whether a number, spelt as JSON spells it, lies beyond one in magnitude: the place
    // of its first significant digit, with its exponent, is above the point. A number out
    // of the double's range lies far from one, beyond it or below it.
    static bool beyondOne(std::string_view number)
    {
        std::size_t i = number.front() == '-' ? 1 : 0;
        qint64 place = 0;  // the first significant digit's place: 1 for the units, 0 for tenths
        bool significant = false;
        for (; i < number.size() && scanDigit(number[i]); ++i) {
            significant = significant || number[i] != '0';
            place += significant ? 1 : 0;
        }
        if (i < number.size() && number[i] == '.')
            for (++i; i < number.size() && scanDigit(number[i]); ++i) {
                if (!significant && number[i] != '0')
                    significant = true;
                else if (!significant)
                    --place;
            }
        qint64 exponent = 0;
        bool negativeExponent = false;
        if (i < number.size()) {
            ++i;  // e or E
            negativeExponent = number[i] == '-';
            if (number[i] == '-' || number[i] == '+')
                ++i;
            // Far beyond any double's exponent, and far from overflowing.
            for (; i < number.size(); ++i)
                exponent = std::min<qint64>(exponent * 10 + (number[i] - '0'), qint64(1) << 40);
        }
        return significant && place + (negativeExponent ? -exponent : exponent) > 0;
    }

    // The rest of a string after its opening quote, into _text as UTF-8: printable ASCII
    // as it is, other characters encoded, escapes decoded; false for anything the library
    // refuses (a control character, a lone surrogate, a malformed escape, no closing
    // quote).
    bool string()
    {
        _text.clear();
        for (;;) {
            const Unit* const run = _p;
            while (_p < _end && *_p >= 0x20 && *_p < 0x80 && *_p != '"' && *_p != '\\')
                ++_p;
            const std::size_t had = _text.size();
            _text.resize(had + std::size_t(_p - run));
            std::transform(run, _p, _text.begin() + std::ptrdiff_t(had), [](Unit c) { return char(c); });
            if (_p == _end)
                return false;
            if (*_p == '"') {
                ++_p;
                return true;
            }
            if (*_p >= 0x80) {
                if (!wide())
                    return false;
            } else if (*_p != '\\' || !escape()) {
                return false;
            }
        }
    }

    // One character beyond ASCII: a code unit outside the surrogates, or a surrogate pair;
    // in UTF-8, a byte of a character the text was checked to hold whole.
    bool wide()
    {
        if constexpr (std::is_same_v<Unit, char16_t>) {
            const char16_t c = *_p++;
            if (c < 0xD800 || c > 0xDFFF) {
                appendUtf8(c);
                return true;
            }
            if (c > 0xDBFF || _p == _end || *_p < 0xDC00 || *_p > 0xDFFF)
                return false;
            appendUtf8(0x10000 + (char32_t(c - 0xD800) << 10) + char32_t(*_p++ - 0xDC00));
            return true;
        } else {
            _text += char(*_p++);
            return true;
        }
    }

    bool escape()
    {
        ++_p;
        if (_p == _end)
            return false;
        const char32_t c = *_p++;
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

    const Unit* _p;
    const Unit* const _end;
    ScanHandler& _handler;
    QVarLengthArray<bool, 64> _open;  // the open lists and objects, innermost last; true for an object
    qsizetype _tracked = -1;          // the depth of the list whose entry ends go to the handler
    const Unit* _trackedFrom = nullptr;
    std::string _text;  // the last string or number read
    ScanEnd _outcome = ScanEnd::broken;
    bool _begun = false;
    Next _next = Next::value;  // the step to take when the reading goes on
};

}  // namespace

ScanEnd scan(QStringView text, ScanHandler& handler)
{
    return *JsonScanner<char16_t>(text.utf16(), text.size(), handler).run(text.size() + 1);
}

ScanEnd scanUtf8(QByteArrayView utf8, ScanHandler& handler)
{
    return *JsonScanner<uchar>(reinterpret_cast<const uchar*>(utf8.data()), utf8.size(), handler).run(utf8.size() + 1);
}

QByteArrayView beforeNull(QByteArrayView utf8)
{
    const qsizetype end = utf8.indexOf('\0');
    return end < 0 ? utf8 : utf8.first(end);
}

ScanSteps::ScanSteps(QStringView text, ScanHandler& handler)
    : _scanner(std::make_unique<JsonScanner<char16_t>>(text.utf16(), text.size(), handler))
{
}

ScanSteps::ScanSteps(QByteArrayView utf8, ScanHandler& handler)
    : _scanner(std::make_unique<JsonScanner<uchar>>(reinterpret_cast<const uchar*>(utf8.data()), utf8.size(), handler))
{
}

ScanSteps::~ScanSteps() = default;

std::optional<ScanEnd> ScanSteps::step(qsizetype units)
{
    if (!_end)
        _end = _scanner->run(std::max<qsizetype>(units, 1));
    return _end;
}

}  // namespace kvjson
