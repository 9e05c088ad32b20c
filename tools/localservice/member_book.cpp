#include "localservice/member_book.h"

#include <QRandomGenerator>

MemberBook::Member MemberBook::enter(const QString& name)
{
    for (const Member& m : _members)
        if (m.name == name)
            return m;
    _members.append(Member{_members.size() + 1, name});
    return _members.last();
}

QString MemberBook::issue(const Member& member, TokenKind kind)
{
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    const QString token =
        QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    _tokens.insert(token, {kind, member.id});
    return token;
}

const MemberBook::Member* MemberBook::holder(const std::optional<QString>& token, TokenKind kind) const
{
    if (!token)
        return nullptr;
    const auto it = _tokens.constFind(*token);
    if (it == _tokens.constEnd() || it->first != kind)
        return nullptr;
    for (const Member& m : _members)
        if (m.id == it->second)
            return &m;
    return nullptr;
}
