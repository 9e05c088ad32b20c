#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QScrollArea;
class QWidget;
class SetupFaceButton;

// The frame that the setup and settings screens share: a bordered panel, centred on a
// blue-grey ground and at most `maxWidth` wide, holding from top to bottom a title bar
// with its close box "✕", the screen's body, a strip of equal tabs, and a bar with the
// buttons "設定確認", "設定取消" and "初期設定". The screen connects the buttons.
struct SetupFrame {
    QList<SetupFaceButton*> tabs;  // named "tab0", "tab1", …
    SetupFaceButton* close = nullptr;
    SetupFaceButton* confirm = nullptr;
    SetupFaceButton* cancel = nullptr;
    SetupFaceButton* reset = nullptr;

    // Builds the frame into `screen` (which gets its layout) around `body`.
    static SetupFrame build(QWidget* screen, const QString& title, const QStringList& tabNames, int maxWidth,
                            QWidget* body);
    // A white area that scrolls its content, for the body.
    static QScrollArea* scrollBody();

    // Draws the selected tab inverted, black with white text, and the others light.
    void markTab(int selected) const;
};
