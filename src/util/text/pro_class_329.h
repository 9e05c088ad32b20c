#pragma once

#include <QString>

// The professional mark of a class number, as the roster, match offers, My Page and the
// mail room show it.
namespace pro_class_329 {

// "P" before the class text when `professional` and the text is a real number: empty,
// "－" (no class) and "0" stay as they are.
QString kaikyuWithP(const QString& classText, bool professional);

}  // namespace pro_class_329
