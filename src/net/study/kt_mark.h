#pragma once

#include <QString>

// One mark of a study position on one point: "CR" circle, "SQ" square, "TR" triangle and
// "MA" cross (on any point), "ST" the sign ※ and "SH" the sign # (on empty points), or
// "LB" a letter label.
struct KtMark {
    QString kind;
    // The letter of an "LB" mark; empty for the other kinds.
    QString label;
    friend bool operator==(const KtMark&, const KtMark&) = default;
};
