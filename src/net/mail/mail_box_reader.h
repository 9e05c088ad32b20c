#pragma once

#include "net/mail/mail_box_data.h"
#include "net/mail/mail_finished_data.h"
#include "util/async/pending.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The replies of the mail room's boxes read in one pass over their text straight into
// their records, without a JSON tree of the reply: a box of thousands of mails costs its
// records and little more. What is read is what the records' fromJson make of the reply's
// tree (the same leniency, the same bounds, a member met twice taking its last value);
// the mails and games past their bound are counted and not kept, and a value nested
// deeper than any reply's makes the text unreadable.
namespace mail_box_reader {

// What a reply's text holds. Not an object (or no JSON at all): the reply is broken. An
// "ok" of false: a refusal, whose words the caller reads from the reply as it reads any
// refusal. Otherwise the record, none when it cannot be read.
template <class Record>
struct Reading {
    bool object = false;
    bool refused = false;
    std::optional<Record> record;
};

Reading<MailBoxData> box(QByteArrayView utf8);
Reading<MailFinishedData> finished(QByteArrayView utf8);

// The same read a share a turn on `context`'s thread (kvjson::kScanShareUnits), so that a
// box of megabytes holds the loop for no longer than a frame.
Pending<Reading<MailBoxData>> boxInTurns(QByteArray utf8, QObject* context);
Pending<Reading<MailFinishedData>> finishedInTurns(QByteArray utf8, QObject* context);

}  // namespace mail_box_reader
