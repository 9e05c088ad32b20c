#include "ui/mail/mail_bar_icons.h"

#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

// The style's pictures of an icon, read as the PNG pictures they are. The style reads them
// with the format guessed, and the guess asks every image plugin first, loading each: the
// room's first showing paid milliseconds for it. Where one is missing the style's icon
// stands.
QIcon stylePictures(const QString& name, QStyle::StandardPixmap which, const QStyle* style)
{
    QIcon icon;
    for (const int side : {16, 32, 128}) {
        QImageReader reader(u":/qt-project.org/styles/commonstyle/images/%1-%2.png"_s.arg(name).arg(side), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage picture = reader.read();
        if (picture.isNull())
            return style->standardIcon(which);
        icon.addPixmap(QPixmap::fromImage(picture));
    }
    return icon;
}

}  // namespace

QIcon mail_bar_icons::barIcon(bool home, const QStyle* style)
{
    const QIcon themed = QIcon::fromTheme(home ? u"go-home"_s : u"user-trash"_s);
    if (!themed.isNull() && !themed.availableSizes().isEmpty())
        return themed;
    return home ? stylePictures(u"dirclosed"_s, QStyle::SP_DirHomeIcon, style)
                : stylePictures(u"trash"_s, QStyle::SP_TrashIcon, style);
}
