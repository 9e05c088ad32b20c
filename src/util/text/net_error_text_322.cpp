/*
 * Turns failures and server texts into the sentence the member reads. The netErrorText overloads
 * sort by kind of input and hand texts to kvServerText, which trims, then tests for empty, for an
 * unknown operation and for Japanese, in that order. Failures without a server's answer skip this
 * and read as unreachable. The functions keep no state, and their fixed sentences come back
 * unchanged when worded a second time, so callers may pass an already worded text.
 */
#include "util/text/net_error_text_322.h"

#include "util/json/json.h"

namespace net_error_text_322 {

QString kvUnreachableText()
{
    return QStringLiteral("いまサーバーにつながりませんでした。少し時間をおいて、もう一度お試しください。");
}

QString kvUpdateAppText()
{
    return QStringLiteral("お使いの対局アプリの版では、この操作はできません。対局アプリを新しくしてください。");
}

QString kvEntryExpiredText()
{
    return QStringLiteral("入室の有効期限が切れました。いったんログインの画面に戻って、もう一度お入りください。");
}

bool kvHasJapanese(const QString& text)
{
    // All four ranges lie in the basic plane, so UTF-16 code units can be tested alone.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3000 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF)
            || (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}

// The update-the-app sentence counts as well, so a text that was worded once is recognised again.
bool kvIsUnknownOp(const QString& text)
{
    const QString t = text.trimmed();
    return t == QLatin1String("unknown type") || t == QLatin1String("unknown_op") || t == kvUpdateAppText();
}

QString kvServerText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return kvUnreachableText();
    if (kvIsUnknownOp(t))
        return kvUpdateAppText();
    // What is returned is the trimmed text, not the text as sent.
    if (kvHasJapanese(t))
        return t;
    return kvUnreachableText();
}

QString kvServerText(const std::optional<QString>& text)
{
    return kvServerText(text.value_or(QString()));
}

QString kvServerText(const Json& value)
{
    return kvServerText(kvjson::textFormOrNone(value));
}

QString netErrorText(const Failure& error)
{
    // The kinds are listed without a default, so a compiler that warns about unhandled enumerators
    // points here when a kind is added.
    switch (error.kind) {
    case Failure::Kind::api:
    case Failure::Kind::mailApi:
        return kvServerText(error.text);
    case Failure::Kind::transport:
    case Failure::Kind::timeout:
    case Failure::Kind::decode:
    case Failure::Kind::reloginRefused:
        break;
    }
    return kvUnreachableText();
}

QString netErrorText(const std::optional<Failure>& error)
{
    return error ? netErrorText(*error) : kvUnreachableText();
}

QString netErrorText(const QString& text)
{
    return kvServerText(text);
}

QString netErrorText(const std::optional<QString>& text)
{
    return kvServerText(text);
}

QString netErrorText(std::nullopt_t)
{
    return kvUnreachableText();
}

namespace {

QString prefixedText(const QString& prefix, const QString& worded)
{
    // The comparison is exact, so it relies on the wording step returning the expired sentence
    // untouched.
    return worded == kvEntryExpiredText() ? worded : prefix + worded;
}

}  // namespace

QString kvPrefixed(const QString& prefix, const Failure& error)
{
    return prefixedText(prefix, netErrorText(error));
}

QString kvPrefixed(const QString& prefix, const QString& text)
{
    return prefixedText(prefix, netErrorText(text));
}

bool kvIsNeedLoginText(const std::optional<QString>& text)
{
    if (!text)
        return false;
    return text->startsWith(QStringLiteral("認証が必要です")) || *text == kvEntryExpiredText();
}

QString kvLobbyErrorText(const Json& value)
{
    const QString text = kvjson::textFormOrNone(value).value_or(QString());
    // This has to come before kvServerText: the need-login text is Japanese and would otherwise be
    // shown as the server wrote it.
    if (kvIsNeedLoginText(text))
        return kvEntryExpiredText();
    return kvServerText(text);
}

}  // namespace net_error_text_322
