#pragma once

#include <QString>

#include <optional>

// Texts of the settings screen's member page (マイページ): dates, names, the withdrawal's
// questions and answers, and the messages its sections show.
class SettingsMsg {
public:
    // A yyyymmdd date as "2026年11月30日", without leading zeros or a calendar test;
    // "－" for none and for 0 or less.
    static QString ymdText(std::optional<qint64> date);
    // The question before a withdrawal: `immediate` when it takes effect today.
    static QString myPageWdAsk(const QString& date, bool immediate);
    // The message after a withdrawal was taken.
    static QString myPageWdApplied(const QString& date, bool immediate);
    // The last note of the withdrawal: no refund, under the rules of the member's
    // category (4 「ルカノ」, 64 ぽるめ, any other the regular members' rules).
    static QString myPageWdNote3Of(std::optional<qint64> category);
    // "第n組".
    static QString myPageSlotName(qint64 n);

    // The line gave no answer in time.
    static QString lineDown();
    // A state of the service that could not be read (the section shows it in place of
    // its controls), and a refusal without a reason.
    static QString cannotRead();
    // The card-registration page did not open.
    static QString pageNotOpened();
    // The payment section's note that card numbers go to the provider's page only; without
    // a provider's name the note names none.
    static QString cardNumberNote(const QString& provider);
};

// The names section's messages after a change.
class MemberNamesMsg {
public:
    static QString done(qint64 n, const QString& id, const QString& nickname);
    static QString cleared(qint64 n);
};

// The member data rows of the member page.
namespace member_texts {

// The trimmed text; "－" when it is missing or blank.
QString memberValueText(const std::optional<QString>& text);
// "（第n組）".
QString memberSlotSuffix(qint64 n);
// The last paid day: "－" for none and for a date outside years from 1900, months 1 to
// 12 and days 1 to 31; "未定（会費開始まで無料）" for 99991231.
QString memberFeeUntilText(std::optional<qint64> date);
// "（残 n日）"; empty for none.
QString memberFeeDaysSuffix(std::optional<qint64> days);

}  // namespace member_texts
