#pragma once

#include <QString>

#include <optional>

// Texts that name the member's kind and the program's pages.
namespace korvane_messages {

// "正会員" for "regular", "特別会員", "プロ会員", "キッズ会員", "「ルカノ」会員",
// "ぽるめ会員", "自由会員" for the other kinds; "会員" for any other type or none.
QString memberTypeLabel(const std::optional<QString>& memberType);

// "コルヴァン － " and the sub-title; "コルヴァン" alone without one.
QString kvTitle(const std::optional<QString>& subTitle);

}  // namespace korvane_messages
