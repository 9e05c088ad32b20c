#pragma once

#include <QString>
#include <QWidget>

// The program's last word when changes of the local store could be neither written nor
// kept beside it as it ended: the frame has gone, so a small window of its own shows the
// notice as the program's dialogs do, in the middle of the screen and within it, and
// closes with its button.
class KvLeavingNotice : public QWidget {
    Q_OBJECT
public:
    // `lost` changes were lost; `folder` is the store folder.
    KvLeavingNotice(int lost, const QString& folder, QWidget* parent = nullptr);

    static QString text(int lost, const QString& folder);
};
