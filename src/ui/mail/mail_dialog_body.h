#pragma once

#include <QString>

#include <optional>

class QLabel;
class QWidget;

// The bodies of the mail room's dialogs: sized to the window and scrolling vertically.
namespace mail_room_screen {

// `content` inside a scrolling body `width` wide, narrowed to the window of `context`;
// a fixed height only when one is asked. The body takes the content over.
QWidget* kvDialogBody(QWidget* context, QWidget* content, qreal width, std::optional<qreal> height = std::nullopt);

// A plain-text label of the dialogs: `size` in the room's pixel sizes, an ARGB colour.
QLabel* dialogText(const QString& text, qreal size, quint32 colour = 0xFF000000, bool bold = false);

}  // namespace mail_room_screen
