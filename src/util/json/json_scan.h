#pragma once

#include "util/json/json.h"

#include <QByteArrayView>
#include <QStringView>

#include <memory>
#include <optional>

// A one-pass reader of JSON texts that hands each value to a handler of the library's
// event interface, several times faster than the library's own event parser. It reads a
// text as the WebSocket links receive it, in UTF-16, so a frame is never copied to UTF-8
// first, or in UTF-8 as a file or an HTTP body holds it. Every text gives the handler
// exactly the events that Json::sax_parse gives it on the text's UTF-8, and ends as the
// library's reading ends: what the library reads is read to its end (also a byte-order
// mark before the value, an integer beyond 64 bits, which becomes a real, a real at the
// ends of the double range, and a null character after the value, which ends the text),
// and what the library refuses is broken, as is a text in UTF-16 that has no UTF-8 (a
// lone surrogate). No text has to be read again by the library, which would hold the
// loop for the whole text in one turn.
namespace kvjson {

enum class ScanEnd {
    read,     // the whole text went to the handler
    refused,  // the handler stopped the reading
    broken,   // the text is no JSON; what the handler took so far does not count
};

// A handler that may take the first entries of a list or the first members of an object
// without their events: because it read the same text before, in an earlier text, or
// reads them from the text itself.
class ScanHandler : public nlohmann::json_sax<Json> {
public:
    struct Entries {
        qsizetype known = 0;  // the code units of whole entries it takes, ending right after one
        bool track = false;   // tell the end of each entry read from here on
    };
    // Where the entries of a list or the members of an object that has just opened start
    // (its bracket and the spaces after it read, itself not empty), with the rest of the
    // text. The reading goes on after the entries it takes, as after an entry.
    virtual Entries entries(QStringView rest, bool object) { return {}; }
    // The end of an entry of a tracked list or object, in code units from where its
    // entries start.
    virtual void entryEnd(qsizetype at) {}
};

ScanEnd scan(QStringView text, ScanHandler& handler);
// A text that the caller has checked to be UTF-8 (QByteArrayView::isValidUtf8); its
// handler is not asked for known entries.
ScanEnd scanUtf8(QByteArrayView utf8, ScanHandler& handler);

// The part of a UTF-8 text that the library reads: up to its first null character, which
// ends the text after its value and breaks it anywhere else. Whatever follows, UTF-8 or
// not, does not count.
QByteArrayView beforeNull(QByteArrayView utf8);

// The code units read in one turn of the loop when a long text is read across turns:
// some 3 ms of reading.
inline constexpr qsizetype kScanShareUnits = 128 * 1024;

class ScanRunner;

// The same reading in steps, for a text long enough to be read across turns of the loop:
// each step reads on until the text ends or at least `units` more code units are read. The
// text and the handler must outlive it; the handler sees the same events as with scan().
// A text may also be read in UTF-8, which the caller has checked to be UTF-8
// (QByteArrayView::isValidUtf8): the same events as the library gives on it, and no
// copy of the text in UTF-16; its handler is not asked for known entries.
class ScanSteps {
public:
    ScanSteps(QStringView text, ScanHandler& handler);
    ScanSteps(QByteArrayView utf8, ScanHandler& handler);
    ~ScanSteps();
    ScanSteps(const ScanSteps&) = delete;
    ScanSteps& operator=(const ScanSteps&) = delete;

    // How the reading ended; none while there is more to read.
    std::optional<ScanEnd> step(qsizetype units);

private:
    std::unique_ptr<ScanRunner> _scanner;
    std::optional<ScanEnd> _end;
};

}  // namespace kvjson
