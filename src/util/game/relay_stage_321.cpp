/*
 * Splits the relay mark off a game's title and picks the tag to show instead: the status gives the
 * stage, and the stage with the row's selection gives text and colours.
 */
#include "util/game/relay_stage_321.h"

namespace relay_stage_321 {

namespace {

const QString kRelayPrefix = QStringLiteral("【中継】");

}  // namespace

bool isRelayTitle(const QString& title)
{
    return title.startsWith(kRelayPrefix);
}

QString relayTitleRest(const QString& title)
{
    // "【中継】A" gives "A"; a mark further inside a title stays, since only the start is tested.
    return isRelayTitle(title) ? title.mid(kRelayPrefix.size()) : title;
}

RelayStage relayStageOfStatus(const QString& status)
{
    if (status == u"finished")
        return RelayStage::done;
    if (status == u"pregame")
        return RelayStage::before;
    return RelayStage::live;
}

RelayTag relayTag(RelayStage stage, bool selected)
{
    switch (stage) {
    case RelayStage::before:
        return {QStringLiteral("【中継前】"), selected ? 0xFF7FC4FFu : 0xFF1565C0u, false};
    case RelayStage::live:
        return {QStringLiteral("【中継中】"), selected ? 0xFFFF8A80u : 0xFFC62828u, true};
    case RelayStage::done:
        // Leaves the switch so that the return below also covers a value outside the enum.
        break;
    }
    // White at 70 % on a selected row.
    return {QStringLiteral("【中継終了】"), selected ? 0xB3FFFFFFu : 0xFF4A4A4Au, false};
}

}  // namespace relay_stage_321
