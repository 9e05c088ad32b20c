/*
 * Hands back a pending picture at once and does the decoding in a call queued to the loader
 * itself, which settles the promise with the image or with the reader's error.
 */
#include "ui/board/image_asset_loader.h"

#include <QDir>
#include <QImageReader>
#include <QPointer>

ImageAssetLoader::ImageAssetLoader(QString root, QObject* parent) : QObject(parent), _root(std::move(root)) {}

Pending<QImage> ImageAssetLoader::load(const QString& path, QObject* requester)
{
    Promise<QImage> promise;
    // Worked out before queueing, so the closure carries a complete path and a promise of its own
    // instead of references to this call's locals.
    const QString file = QDir(_root).filePath(path);
    QMetaObject::invokeMethod(
        this,
        [promise, file, requester = QPointer<QObject>(requester)] {
            if (!requester)
                return;  // dropping the promise fails the result, which nobody awaits any more
            QImageReader reader(file);
            const QImage image = reader.read();
            if (image.isNull())
                promise.reject(Failure::decode(file + QStringLiteral(": ") + reader.errorString()));
            else
                promise.resolve(image);
        },
        Qt::QueuedConnection);
    return promise.pending();
}
