#pragma once

#include "util/async/pending.h"

#include <QImage>
#include <QObject>
#include <QString>

// Reads pictures of the application's assets. A picture is decoded on a later turn of the
// event loop, so asking for one never holds up a paint; the result fails when the file is
// missing or unreadable, or when the loader goes before it has read it.
class ImageAssetLoader : public QObject {
    Q_OBJECT
public:
    // `root` is the folder the asset paths start from: the resource root in the program.
    explicit ImageAssetLoader(QString root = QStringLiteral(":/"), QObject* parent = nullptr);

    // The picture at `path` under the root. Nothing is read when `requester` is gone by the
    // time the loader comes to it.
    Pending<QImage> load(const QString& path, QObject* requester);

private:
    QString _root;
};
