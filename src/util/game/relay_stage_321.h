#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Titles of relayed games ("【中継】" first): the games list and the game room show them
// with a tag that tells whether the game has not begun, runs or has ended.
namespace relay_stage_321 {

enum class RelayStage { before, live, done };

// The tag that takes the place of "【中継】", and how it looks.
struct RelayTag {
    QString text;
    quint32 colour;  // ARGB
    bool bold = false;  // else the weight of the text around it
};

bool isRelayTitle(const QString& title);
// A relay title without its first four characters (the tag); any other title whole.
QString relayTitleRest(const QString& title);
// "finished" is done, "pregame" before, every other status live.
RelayStage relayStageOfStatus(const QString& status);
// The stage's tag; `selected` gives the colours for light text on a dark, selected row.
RelayTag relayTag(RelayStage stage, bool selected = false);

}  // namespace relay_stage_321
