#include "net/mail/mail_refs_346.h"

#include <algorithm>

namespace mail_refs_346 {

const QRegularExpression& kRefsIdRe()
{
    // \z, not $: a trailing line break must not pass.
    static const QRegularExpression re(QStringLiteral("\\A[A-Za-z0-9_]{1,40}\\z"));
    return re;
}

QString refsDateShort(const QString& date)
{
    static const QRegularExpression day(QStringLiteral("^[0-9]{4}-([0-9]{2})-([0-9]{2})"));
    const QRegularExpressionMatch m = day.match(date);
    if (!m.hasMatch())
        return {};
    return QString::number(m.captured(1).toInt()) + QStringLiteral("月") + QString::number(m.captured(2).toInt())
        + QStringLiteral("日");
}

QList<RefsLoadOp> refsLoadOps(const QList<MailRefSend>& sends, const QSet<QString>& treeIds)
{
    QSet<QString> known = treeIds;
    known.insert(QStringLiteral("R"));
    QList<MailRefSend> ordered = sends;
    std::stable_sort(ordered.begin(), ordered.end(), [](const MailRefSend& a, const MailRefSend& b) { return a.no < b.no; });
    QList<RefsLoadOp> ops;
    for (const MailRefSend& send : ordered) {
        const QString date = refsDateShort(send.date);
        const QString caption = date.isEmpty() ? QStringLiteral("〔") + send.name + QStringLiteral("〕")
                                               : QStringLiteral("〔") + send.name + QStringLiteral("・") + date
                                                     + QStringLiteral("〕");
        for (const MailRefNode& node : send.nodes) {
            if (known.contains(node.id) || !known.contains(node.parent) || !kRefsIdRe().match(node.id).hasMatch())
                continue;
            known.insert(node.id);
            RefsLoadOp op{node.id, node.parent, node.fromMove, node.moves, node.text, {caption}, node.marks};
            for (const QString& line : node.text.split(u'\n'))
                if (!line.isEmpty())
                    op.lines.append(line);
            ops.append(std::move(op));
        }
    }
    return ops;
}

}  // namespace mail_refs_346
