/*
 * Keeps members in a list and issued tokens in a hash, both for the life of the object. logIn()
 * finds or makes a member, and issue() ties a random token to the member's id and to the names of
 * that login. Token lookups go through _issued(), which also checks the kind. holder() then looks
 * the member up afresh and so sees current figures, while session() and publicName() answer with
 * the names stored at login.
 */
#include "localservice/member_book.h"

#include "util/async/clock.h"

#include <QRandomGenerator>

#include <algorithm>

namespace {

// Ranks below 30 are kyu. 38 is 30 plus 8, the last index of the nine characters in kDanNames.
constexpr qint64 kFirstDan = 30;
constexpr qint64 kTopDan = 38;
const QString kDanNames = QStringLiteral("初二三四五六七八九");

}  // namespace

MemberBook::Entry MemberBook::logIn(const QString& name)
{
    // No slot takes a login name in use (idTaken), so the first holder found is the one.
    if (const Member* known = named(name))
        return Entry{*known, 1};
    // Index 0 is the first name, which named() has already tried. The empty check keeps an unset
    // slot from matching an empty name.
    for (const Member& m : _members)
        for (int i = 1; i < kNameSlots; ++i)
            if (!m.nameSlots[size_t(i)].id.isEmpty() && m.nameSlots[size_t(i)].id == name)
                return Entry{m, i + 1};
    Member made;
    // Members are only ever appended, so the list size plus one is a fresh id.
    made.id = _members.size() + 1;
    made.name = name;
    made.nameSlots[0] = {name, name};
    made.feeUntil = Clock::current().now().date().addDays(kFeeDaysAhead);
    // A record from before this run, as a member who has played here a while has.
    made.wins = 10 + made.id;
    // Member 2, for example, starts with 12 wins, 7 losses and no draw.
    made.losses = 5 + made.id % 3;
    made.draws = made.id % 2;
    _members.append(made);
    return Entry{made, 1};
}

// The pointer leads into the list. A login that adds a member can move the entries, so do not keep
// it across logIn().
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

void MemberBook::setSlot(qint64 id, int slot, const NameSlot& names)
{
    Member* m = _member(id);
    // Slot 1 is the member's identity and cannot be changed here; other numbers outside 2 and 3
    // are ignored too. Whether the name is free is for idTaken() to answer beforehand, as logIn()
    // relies on it.
    if (m && slot > 1 && slot <= kNameSlots)
        m->nameSlots[size_t(slot - 1)] = names;
}

// Leaving out the member's own slot lets it save the same name again. Unset slots hold an empty
// id, so the question has meaning only for a name that is not empty.
bool MemberBook::idTaken(qint64 memberId, int slot, const QString& loginName) const
{
    for (const Member& m : _members)
        for (int i = 0; i < kNameSlots; ++i)
            if (m.nameSlots[size_t(i)].id == loginName && !(m.id == memberId && i + 1 == slot))
                return true;
    return false;
}

QString MemberBook::issue(const Member& member, TokenKind kind)
{
    return _issue(member.id, Session{1, {member.name, member.name}}, kind);
}

QString MemberBook::issue(const Entry& entry, TokenKind kind)
{
    // The names are copied: a session keeps them when the slot changes later.
    return _issue(entry.member.id, Session{entry.slot, entry.names()}, kind);
}

QString MemberBook::_issue(qint64 memberId, const Session& session, TokenKind kind)
{
    // 24 bytes are filled as six 32-bit numbers and encode to 32 characters that can stand in a
    // URL.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    const QString token =
        QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    _tokens.insert(token, Issued{kind, memberId, session});
    return token;
}

// An unknown token and one of another kind get the same nullptr, so a ws token does not pass where
// an api token is asked for.
const MemberBook::Issued* MemberBook::_issued(const std::optional<QString>& token, TokenKind kind) const
{
    if (!token)
        return nullptr;
    const auto it = _tokens.constFind(*token);
    return it == _tokens.constEnd() || it->kind != kind ? nullptr : &*it;
}

const MemberBook::Member* MemberBook::holder(const std::optional<QString>& token, TokenKind kind) const
{
    const Issued* issued = _issued(token, kind);
    return issued ? member(issued->memberId) : nullptr;
}

std::optional<MemberBook::Session> MemberBook::session(const std::optional<QString>& token, TokenKind kind) const
{
    const Issued* issued = _issued(token, kind);
    return issued ? std::optional(issued->session) : std::nullopt;
}

QString MemberBook::publicName(const std::optional<QString>& token, TokenKind kind) const
{
    const Issued* issued = _issued(token, kind);
    return issued ? issued->session.names.nickname : QString();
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
    // Only the sign of the outcome counts, and each call adds exactly one game.
    ++(outcome > 0 ? m->wins : outcome < 0 ? m->losses : m->draws);
}

void MemberBook::addMailResult(qint64 id, int outcome)
{
    Member* m = _member(id);
    if (!m)
        return;
    ++(outcome > 0 ? m->mailWins : outcome < 0 ? m->mailLosses : m->mailDraws);
}

// On the last paid day this is already 0 while feeLapsed() is still false, so 0 alone does not
// mean lapsed.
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
    // Ranks above the top share its label: 40 is held to 38, index 8, "九段".
    return kDanNames.at(std::min(rank, kTopDan) - kFirstDan) + QStringLiteral("段");
}

// The way back from rankLabel(): "10級" gives 20 and "三段" gives 32. Kyu run from 1 to 29 here, so
// "30級" gives 0.
qint64 MemberBook::rankOf(const QString& label)
{
    if (label.endsWith(QStringLiteral("級"))) {
        bool ok = false;
        const qint64 kyu = label.chopped(1).toLongLong(&ok);
        return ok && kyu >= 1 && kyu < kFirstDan ? kFirstDan - kyu : 0;
    }
    // Exactly one character may stand before 段, since only that one is looked up.
    if (label.size() == 2 && label.endsWith(QStringLiteral("段"))) {
        const qsizetype dan = kDanNames.indexOf(label.at(0));
        return dan < 0 ? 0 : kFirstDan + dan;
    }
    return 0;
}
