/*
 * Builds the fixed menu contents once, on the first call, and turns a picked size item back into
 * points. A size item carries its name behind kSizePrefix, which operationItems() puts on and
 * chooseSize() takes off. The names come from the table of chat_font_349, so the menu follows that
 * table.
 */
#include "util/chat/chat_menus.h"

#include "util/chat/chat_font_349.h"

namespace chat_menus {

const QStringList& greetings()
{
    static const QStringList items{
        QStringLiteral("よろしくお願いします。"), QStringLiteral("ありがとうございました。"),
        QStringLiteral("お早うございます。"),     QStringLiteral("今日は！"),
        QStringLiteral("今晩は！"),               QStringLiteral("初めまして。"),
        QStringLiteral("暫くです。"),             QStringLiteral("さようなら。"),
        QStringLiteral("お休みなさい。"),         QStringLiteral("失礼します。"),
    };
    return items;
}

const QList<ChatMenuItem>& operationItems()
{
    static const QList<ChatMenuItem> items = [] {
        QList<ChatMenuItem> list;
        list.append({QStringLiteral("チャット文字サイズ"), std::nullopt, false, false});
        for (const QString& name : chat_font_349::chatFontNames349())
            list.append({QStringLiteral("\u3000") + name, kSizePrefix + name, true, false});
        list.append({QString(), std::nullopt, false, true});
        list.append({QStringLiteral("チャット保存"), kSave, true, false});
        list.append({QStringLiteral("チャット削除"), kClear, true, false});
        return list;
    }();
    return items;
}

std::optional<qreal> chooseSize(const QString& value)
{
    if (!value.startsWith(kSizePrefix))
        return std::nullopt;
    // "size:大" leaves "大", which is remembered and answered as 15. An unknown name after the
    // prefix is not remembered but still answers 12.
    const QString name = value.mid(kSizePrefix.size());
    chat_font_349::chatFontRemember349(name);
    return chat_font_349::chatFontOf349(name);
}

}  // namespace chat_menus
