#pragma once

#include <QPixmap>

// The service's logo and seal at the screen's density: a screen of more than one device
// pixel a pixel gets the pictures made twice as large, so that they stay sharp.
namespace kv_brand {

// The logo of the login page's title band, 64 pixels high; null when it cannot be read.
QPixmap logo(qreal ratio);
// The seal cropped to fill a square of `side` pixels with corners of `radius`; an empty
// square when it cannot be read.
QPixmap seal(int side, qreal radius, qreal ratio);

}  // namespace kv_brand
