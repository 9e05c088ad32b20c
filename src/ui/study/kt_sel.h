#pragma once

#include <QList>
#include <QString>

// The move selection of the study screen: the move numbers clicked, read as a range from
// the smallest to the largest ("range") or one by one ("punct").
struct KtSel {
    QString kind = QStringLiteral("range");
    QList<int> nums;
    // Clicks counted in range mode.
    int clicks = 0;

    // The selected numbers in rising order: the whole range for "range", the clicked ones
    // for "punct"; none without a click.
    QList<int> numbers() const;
    // Forgets the clicks; the kind stays.
    void clear();
};
