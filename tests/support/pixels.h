#pragma once

#include <QRgb>
#include <QString>

// Pixel checks shared by the board tests.

// The plain board's wood.
inline constexpr QRgb kWood = 0xFFE3B25A;

inline int brightness(QRgb c)
{
    return (qRed(c) + qGreen(c) + qBlue(c)) / 3;
}

inline QString hex(QRgb c)
{
    return QString::number(c, 16);
}
