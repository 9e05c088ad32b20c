#pragma once

#include "ui/study/kt_button.h"

#include <QString>
#include <QWidget>

// The first tool button under `root` that shows `text` (hidden ones passed over).
inline KtButton* studyButton(const QWidget* root, const QString& text)
{
    for (KtButton* button : root->findChildren<KtButton*>())
        if (button->text() == text && button->isVisibleTo(root))
            return button;
    return nullptr;
}
