#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The two pop-up menus that every chat shows in one form: the greetings put into the
// input line ("話") and the operations on the chat ("※").
namespace chat_menus {

// The ten greetings in menu order; each is its item's text and the text inserted.
const QStringList& greetings();

// One item of the operations menu: a heading or a choice, or a divider.
struct ChatMenuItem {
    QString text;
    std::optional<QString> value;  // none for the heading and the divider
    bool enabled = true;
    bool divider = false;
};
// The heading "チャット文字サイズ", the four sizes ("size:" and the name), a divider, then
// "save" and "clear".
const QList<ChatMenuItem>& operationItems();

// Every item is this high.
inline constexpr int kItemHeight = 48;

// For a value "size:" and a size name: the name is remembered for every chat
// (chat_font_349::chatFontRemember349) and its points answered; none for other values.
std::optional<qreal> chooseSize(const QString& value);

inline const QString kSizePrefix = QStringLiteral("size:");
inline const QString kSave = QStringLiteral("save");
inline const QString kClear = QStringLiteral("clear");

}  // namespace chat_menus
