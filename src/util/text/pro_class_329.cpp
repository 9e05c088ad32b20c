/*
 * Marks a professional's class text: "5" becomes "P5", while texts without a class pass through
 * unchanged.
 */
#include "util/text/pro_class_329.h"

namespace pro_class_329 {

QString kaikyuWithP(const QString& classText, bool professional)
{
    if (!professional || classText.isEmpty() || classText == QStringLiteral("－") || classText == QLatin1String("0"))
        return classText;
    return QLatin1Char('P') + classText;
}

}  // namespace pro_class_329
