#include "ui/frame/kv_retire.h"

#include <QLayout>
#include <QWidget>

void kvRetire(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* gone = item->widget()) {
            gone->hide();
            gone->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            // Deleting an inner layout leaves its widgets on the parent, shown where they
            // last stood: they go the same way.
            kvRetire(inner);
        }
        delete item;
    }
}
