#pragma once

#include <QString>
#include <QStringList>

class QPushButton;

// The small parts both chats share: their two tabs and their saving.
namespace chat_kit {

// A tab of a chat: flat, half the width (with its twin), 26 high, never taking the focus.
QPushButton* tab(const QString& label);

// How a tab looks: its fill and text (ARGB), bold while active, over a 2-pixel line.
struct TabLook {
    quint32 fill;
    quint32 text;
    quint32 line;
};
void styleTab(QPushButton* tab, bool active, const TabLook& look);

// Saving a chat: its lines, joined by line breaks, to the clipboard.
void copyLines(const QStringList& lines);

}  // namespace chat_kit
