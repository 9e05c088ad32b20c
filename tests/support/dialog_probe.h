#pragma once

#include "ui/frame/kv_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTest>

// The dialog open among the widgets under `root`, or null.
inline KvDialog* openDialog(const QWidget* root)
{
    for (KvDialog* dialog : root->findChildren<KvDialog*>())
        if (dialog->isOpen())
            return dialog;
    return nullptr;
}

// The dialog's button that reads `text`, or null.
inline QPushButton* dialogButton(const KvDialog* dialog, const QString& text)
{
    if (dialog)
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == text)
                return button;
    return nullptr;
}

// Clicks the open dialog's button that reads `text`; false when there is no such button.
inline bool pressDialogButton(const QWidget* root, const QString& text)
{
    QPushButton* button = dialogButton(openDialog(root), text);
    if (button)
        QTest::mouseClick(button, Qt::LeftButton);
    return button != nullptr;
}

// The texts of the labels shown under `root`, in widget order.
inline QStringList shownTexts(const QWidget* root)
{
    QStringList texts;
    if (root)
        for (const QLabel* label : root->findChildren<QLabel*>())
            if (label->isVisibleTo(root))
                texts << label->text();
    return texts;
}
