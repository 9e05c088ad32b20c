/*
 * Maps size names to points through one table and holds the current points in a single notifier.
 * The stored name seeds that notifier on its first use; after that chatFontRemember349() moves it
 * and stores the name.
 */
#include "util/chat/chat_font_349.h"

#include "util/chat/chat_font_store_349_stub.h"

#include <array>
#include <utility>

namespace chat_font_349 {
namespace {

// The size names and their points, in menu order.
const std::array<std::pair<const char16_t*, qreal>, 4> kChatFontTable{{
    {u"小", 10},
    {u"普通", 12},
    {u"大", 15},
    {u"特大", 20},
}};
constexpr qreal kChatFontDefault = 12;

std::optional<qreal> chatFontPointsOf(const QString& name)
{
    for (const auto& [entry, points] : kChatFontTable)
        if (name == QStringView(entry))
            return points;
    return std::nullopt;
}

}  // namespace

void ChatFontNotifier::setValue(qreal points)
{
    if (points == _points)
        return;
    _points = points;
    emit changed(points);
}

ChatFontNotifier& gChatFont349()
{
    // Allocated and never deleted, so no destructor runs at exit while listeners may still refer
    // to it.
    static ChatFontNotifier* notifier = new ChatFontNotifier(chatFontSaved349());
    return *notifier;
}

const QStringList& chatFontNames349()
{
    static const QStringList names = [] {
        QStringList list;
        for (const auto& entry : kChatFontTable)
            list << QString::fromUtf16(entry.first);
        return list;
    }();
    return names;
}

qreal chatFontOf349(const std::optional<QString>& name)
{
    return name ? chatFontPointsOf(*name).value_or(kChatFontDefault) : kChatFontDefault;
}

qreal chatFontSaved349()
{
    return chatFontOf349(chat_font_store_349_stub::loadChatFont349());
}

void chatFontRemember349(const QString& name)
{
    // Looked up without the fallback of chatFontOf349(), which would turn an unknown name into 12
    // and make it look like "普通".
    const std::optional<qreal> points = chatFontPointsOf(name);
    if (!points)
        return;
    gChatFont349().setValue(*points);
    chat_font_store_349_stub::saveChatFont349(name);
}

}  // namespace chat_font_349
