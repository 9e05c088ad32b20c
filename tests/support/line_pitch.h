#pragma once

#include <QFontInfo>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

// How far apart `label` sets the lines of its rich text: the text laid out in the label's
// font at `width`, the distance between the first two lines of the first block that
// wraps there. 0 when none wraps.
inline qreal richLinePitch(const QLabel* label, int width)
{
    QTextDocument document;
    document.setDefaultFont(label->font());
    document.setHtml(label->text());
    document.setTextWidth(width);
    document.size();  // lays the blocks out
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (layout && layout->lineCount() > 1)
            return layout->lineAt(1).y() - layout->lineAt(0).y();
    }
    return 0;
}

// Whether the lines of `label` stand `factor` times its font's size apart, within a pixel.
inline bool linesSpacedBy(const QLabel* label, qreal factor, int width = 240)
{
    const qreal asked = factor * QFontInfo(label->font()).pixelSize();
    const qreal pitch = richLinePitch(label, width);
    if (qAbs(pitch - asked) <= 1)
        return true;
    qWarning("lines %.1f px apart, %.1f asked", pitch, asked);
    return false;
}
