#include "ui/frame/kv_brand.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kLogoHeight = 64;

// Read as PNG outright: guessing the format would load every image plugin first.
QImage brandPicture(const QString& name, qreal ratio)
{
    if (ratio > 1) {
        QImageReader sharp(QStringLiteral(":/assets/img/%1@2x.png").arg(name), "png");
        sharp.setAutoDetectImageFormat(false);
        QImage image = sharp.read();
        // The reader takes "@2x" in the name for a density of its own; the callers size
        // the picture themselves.
        image.setDevicePixelRatio(1);
        if (!image.isNull())
            return image;
    }
    QImageReader reader(QStringLiteral(":/assets/img/%1.png").arg(name), "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

}  // namespace

QPixmap kv_brand::logo(qreal ratio)
{
    QPixmap picture = QPixmap::fromImage(brandPicture(QStringLiteral("korvane_logo"), ratio));
    // Shown 64 pixels high whichever picture was read.
    if (!picture.isNull())
        picture.setDevicePixelRatio(qreal(picture.height()) / kLogoHeight);
    return picture;
}

QPixmap kv_brand::seal(int side, qreal radius, qreal ratio)
{
    const int pixels = qRound(side * ratio);
    QPixmap square(pixels, pixels);
    square.fill(Qt::transparent);
    const QImage image = brandPicture(QStringLiteral("korvane_seal"), ratio);
    if (!image.isNull()) {
        QPainter painter(&square);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(0, 0, pixels, pixels), radius * ratio, radius * ratio);
        painter.setClipPath(rounded);
        const QImage filled = image.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawImage(QPointF((pixels - filled.width()) / 2.0, (pixels - filled.height()) / 2.0), filled);
    }
    square.setDevicePixelRatio(ratio);
    return square;
}
