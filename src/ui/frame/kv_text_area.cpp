/*
 * Sizes a plain-text field by its content. Each text change first cuts the text to the limit and
 * rewrites the counter, then calls updateGeometry so that the surrounding layout asks sizeHint
 * again. The vertical policy is fixed, so the height in that hint is the one a layout gives the
 * field.
 */
#include "ui/frame/kv_text_area.h"

#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

KvTextArea::KvTextArea(int minLines, int maxLines, int maxLength, QWidget* parent)
    : QPlainTextEdit(parent), _minLines(std::max(1, minLines)), _maxLines(std::max(minLines, maxLines)),
      _maxLength(maxLength)
{
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (_maxLength > 0) {
        _counter = new QLabel(QStringLiteral("0/%1").arg(_maxLength));
        _counter->setAlignment(Qt::AlignRight);
    }
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        holdToLimit();
        updateGeometry();
    });
}

void KvTextArea::holdToLimit()
{
    if (_maxLength <= 0)
        return;
    const QString text = toPlainText();
    if (text.size() > _maxLength) {
        // Typed or pasted past the limit: the excess goes, and never half a surrogate pair.
        qsizetype keep = _maxLength;
        // Lengths count UTF-16 units: with a limit of 10 and a high surrogate as the tenth unit, 9
        // units stay and the counter reads 9/10.
        if (keep > 0 && text.at(keep - 1).isHighSurrogate())
            --keep;
        // Unblocked, setPlainText would emit textChanged and enter this method again. It also puts
        // the cursor at the start, hence the move to the end.
        const QSignalBlocker quiet(this);
        setPlainText(text.left(keep));
        moveCursor(QTextCursor::End);
    }
    _counter->setText(QStringLiteral("%1/%2").arg(toPlainText().size()).arg(_maxLength));
}

int KvTextArea::heightForLines(int lines) const
{
    const int frame = 2 * frameWidth() + int(2 * document()->documentMargin()) + contentsMargins().top()
        + contentsMargins().bottom();
    return lines * fontMetrics().lineSpacing() + frame;
}

QSize KvTextArea::sizeHint() const
{
    // Visual lines, wrapped ones included, once the field has a width.
    int lines = 0;
    // A block not laid out yet reports no lines and counts as one.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    return {QPlainTextEdit::sizeHint().width(), heightForLines(std::clamp(lines, _minLines, _maxLines))};
}

QSize KvTextArea::minimumSizeHint() const
{
    return {QPlainTextEdit::minimumSizeHint().width(), heightForLines(_minLines)};
}
