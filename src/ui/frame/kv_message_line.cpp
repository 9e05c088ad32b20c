/*
 * Errors, notices and clearing all end in showMessage, which sets colour, text and visibility
 * together, so an empty text hides the line.
 */
#include "ui/frame/kv_message_line.h"

KvMessageLine::KvMessageLine(QWidget* parent) : QLabel(parent)
{
    setWordWrap(true);
    // Markup characters in a message show as typed instead of being read as rich text.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    hide();
}

void KvMessageLine::showError(const QString& text)
{
    _error = true;
    showMessage(text, errorColour);
}

void KvMessageLine::showNotice(const QString& text)
{
    _error = false;
    showMessage(text, noticeColour);
}

void KvMessageLine::clearMessage()
{
    _error = false;
    showMessage(QString(), noticeColour);
}

void KvMessageLine::showMessage(const QString& text, quint32 colour)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor::fromRgba(colour));
    setPalette(p);
    setText(text);
    setVisible(!text.isEmpty());
}
