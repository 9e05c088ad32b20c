#include "localservice/member_book.h"

#include "util/async/clock.h"

#include <QRandomGenerator>

#include <algorithm>

namespace {

constexpr qint64 kFirstDan = 30;
constexpr qint64 kTopDan = 38;
const QString kDanNames = QStringLiteral("初二三四五六七八九");

}  // namespace

MemberBook::Member MemberBook::enter(const QString& name)
{
    if (const Member* known = named(name))
        return *known;
    Member made;
    made.id = _members.size() + 1;
    made.name = name;
    made.feeUntil = Clock::current().now().date().addDays(kFeeDaysAhead);
    // A record from before this run, as a member who has played here a while has.
    made.wins = 10 + made.id;
    made.losses = 5 + made.id % 3;
    made.draws = made.id % 2;
    _members.append(made);
    return made;
}

const MemberBook::Member* MemberBook::member(qint64 id) const
{
    for (const Member& m : _members)
        if (m.id == id)
            return &m;
    return nullptr;
}

const MemberBook::Member* MemberBook::named(const QString& name) const
{
    for (const Member& m : _members)
        if (m.name == name)
            return &m;
    return nullptr;
}

MemberBook::Member* MemberBook::_member(qint64 id)
{
    for (Member& m : _members)
        if (m.id == id)
            return &m;
    return nullptr;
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
    return member(it->second);
}

void MemberBook::setRank(qint64 id, qint64 rank)
{
    if (Member* m = _member(id))
        m->rank = rank;
}

bool MemberBook::passwordFits(const Member& member, const QString& password)
{
    return member.password ? password == *member.password : !password.isEmpty();
}

void MemberBook::setPassword(qint64 id, const QString& password)
{
    if (Member* m = _member(id))
        m->password = password;
}

void MemberBook::addResult(qint64 id, int outcome)
{
    Member* m = _member(id);
    if (!m)
        return;
    ++(outcome > 0 ? m->wins : outcome < 0 ? m->losses : m->draws);
}

qint64 MemberBook::feeDaysLeft(const Member& member)
{
    return std::max<qint64>(0, Clock::current().now().date().daysTo(member.feeUntil));
}

bool MemberBook::feeLapsed(const Member& member)
{
    return Clock::current().now().date() > member.feeUntil;
}

QString MemberBook::rankLabel(qint64 rank)
{
    if (rank < kFirstDan)
        return QString::number(std::max<qint64>(1, kFirstDan - rank)) + QStringLiteral("級");
    return kDanNames.at(std::min(rank, kTopDan) - kFirstDan) + QStringLiteral("段");
}

qint64 MemberBook::rankOf(const QString& label)
{
    if (label.endsWith(QStringLiteral("級"))) {
        bool ok = false;
        const qint64 kyu = label.chopped(1).toLongLong(&ok);
        return ok && kyu >= 1 && kyu < kFirstDan ? kFirstDan - kyu : 0;
    }
    if (label.size() == 2 && label.endsWith(QStringLiteral("段"))) {
        const qsizetype dan = kDanNames.indexOf(label.at(0));
        return dan < 0 ? 0 : kFirstDan + dan;
    }
    return 0;
}
