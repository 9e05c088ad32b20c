#pragma once

#include <QString>
#include <QStringView>

// Lengths and cuts counted in Unicode code points, as the service's web APIs count text:
// a character outside the Basic Multilingual Plane is one code point (two QChar), and a
// cut never splits it. A lone surrogate counts as one code point.
namespace code_points {

qsizetype length(QStringView text);

// The text itself when it has at most `limit` code points, else its first `limit`.
QString cut(const QString& text, qsizetype limit);

}  // namespace code_points
