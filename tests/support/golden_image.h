#pragma once

#include <QDir>
#include <QImage>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdlib>

// Compares a rendered image with tests/ui/data/<name>.png under KORVANE_SOURCE_DIR. Pixel
// snapping and antialiasing may differ a little between machines: a pixel counts as
// different when a channel is off by more than 24, and up to 0.5 % of the pixels may be.
// With KORVANE_UPDATE_GOLDEN=1 the file is written instead. Answers an error text or "".
namespace golden {

inline QString compare(const QImage& rendered, const QString& name)
{
    const QString root = qEnvironmentVariable("KORVANE_SOURCE_DIR");
    if (root.isEmpty())
        return QStringLiteral("KORVANE_SOURCE_DIR is not set");
    const QString dir = QDir(root).filePath(QStringLiteral("tests/ui/data"));
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    const QImage actual = rendered.convertToFormat(QImage::Format_ARGB32);
    if (qEnvironmentVariable("KORVANE_UPDATE_GOLDEN") == QStringLiteral("1")) {
        QDir().mkpath(dir);
        return actual.save(path) ? QString() : QStringLiteral("cannot write ") + path;
    }
    const QImage expected = QImage(path).convertToFormat(QImage::Format_ARGB32);
    if (expected.isNull())
        return QStringLiteral("no golden image ") + path;
    const QString keep = QDir::temp().filePath(name + QStringLiteral("-actual.png"));
    if (expected.size() != actual.size()) {
        actual.save(keep);
        return QStringLiteral("size differs from %1; rendered image in %2").arg(path, keep);
    }
    qint64 differing = 0;
    for (int y = 0; y < actual.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const QRgb* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            const int off = std::max({std::abs(qRed(a[x]) - qRed(e[x])), std::abs(qGreen(a[x]) - qGreen(e[x])),
                                      std::abs(qBlue(a[x]) - qBlue(e[x])), std::abs(qAlpha(a[x]) - qAlpha(e[x]))});
            if (off > 24)
                ++differing;
        }
    }
    const qint64 allowed = qint64(actual.width()) * actual.height() / 200;
    if (differing > allowed) {
        actual.save(keep);
        return QStringLiteral("%1 pixels differ from %2 (at most %3); rendered image in %4")
            .arg(differing)
            .arg(path)
            .arg(allowed)
            .arg(keep);
    }
    return {};
}

}  // namespace golden
