#pragma once

#include <QString>

#include <optional>

// The clock texts of one side in the information panel of the correspondence board.
struct MailInfoClock314 {
    QString main;
    QString byoyomi;
    QString thinking;
    QString periods;
    bool urgent = false;
    friend bool operator==(const MailInfoClock314&, const MailInfoClock314&) = default;
};

namespace mail_info_314 {

// The side's clock as the snapshot gives it, or running down by `elapsed` seconds.
MailInfoClock314 mailInfoClock314(int considerSec, std::optional<int> elapsed, int extraSec, int main, int periods,
                                  const QString& method, bool timeless);
// mm:ss, minutes of two digits or more; negative counts as 0.
QString mailInfoMmss314(qint64 seconds);

}  // namespace mail_info_314
