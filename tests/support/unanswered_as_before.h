#pragma once

#include "util/json/json.h"
#include "util/store/desktop_store_3093.h"
#include "util/store/mail_unanswered_store.h"

#include <QString>

// The single-entry changes of a member's unanswered rows, as earlier versions of the
// program made them, and may have kept beside the store when they left: tests make them to
// play such a copy. Each answers as the store does, and false for arguments its kind does
// not take.
namespace unanswered_as_before {

inline Json argsOf(const QString& member, const QString& name)
{
    const QString trimmed = member.trimmed();
    Json args = Json::object();
    args["key"] = kvjson::fromQString(QStringLiteral("kv_mail_unanswered:")
                                      + (trimmed.isEmpty() ? QStringLiteral("_") : trimmed));
    args["row"] = kvjson::fromQString(name);
    return args;
}

inline bool make(const desktop_store_3093::StoreChangeKind& kind, const Json& args)
{
    return desktop_store_3093::desktopStoreEnabled() && kind.valid(args) && desktop_store_3093::_update(kind, args);
}

// The row's entry, named by its fingerprint, with its count.
inline bool remember(const QString& member, const mail_unanswered_store::Row& row)
{
    Json args = argsOf(member, row.row);
    args["moves"] = row.moves;
    return make(mail_unanswered_store::rememberKind(), args);
}

// The entry of that name spent.
inline bool forget(const QString& member, const QString& name)
{
    return make(mail_unanswered_store::forgetKind(), argsOf(member, name));
}

}  // namespace unanswered_as_before
