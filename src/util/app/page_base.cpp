/*
 * Gives the program's folder as a URL, slash-ended for resolving relative addresses.
 */
#include "util/app/page_base.h"

#include <QCoreApplication>

QUrl kvPageBase()
{
    return QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + u'/');
}
