#pragma once

#include <QRgb>
#include <QtGlobal>

class QPainter;

// What every board draws alike: the wood and line colours, the stones and their endgame
// marks.

inline constexpr QRgb kvBoardWood = 0xFFE3B25A;
inline constexpr QRgb kvBoardLines = 0xFF3A2F1B;

// The endgame marks drawn over a stone.
enum class StoneMark { inserted, seki, dead };

// Draws one shaded stone centred on (cx, cy): colour 1 is black, any other value white.
// Every stone of every board is rendered by this routine.
void drawGoStone(QPainter& canvas, int colour, qreal cx, qreal cy, qreal radius, qreal opacity);

// Draws one endgame mark over a stone of radius r centred on (cx, cy).
void drawStoneMark(QPainter& canvas, StoneMark mark, bool onBlack, qreal cx, qreal cy, qreal r);
