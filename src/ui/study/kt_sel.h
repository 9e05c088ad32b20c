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
    // A click on a numbered stone. In range mode the first click picks a move, the second
    // gives the range between the two, the third starts anew, and a click on the sole
    // pick takes it back; "punct" toggles the number.
    void leftClick(int n);
    // A right click: "punct" drops the number, range mode every pick from it on.
    void rightClick(int n);
};
