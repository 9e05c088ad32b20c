#pragma once

#include <QString>

// The window titles of the study, diagram and replay screens.
class KtMsg {
public:
    KtMsg() = delete;

    // "コルヴァン − <name> − 検討画面"; without the name when it is empty.
    static QString kentouTitle(const QString& name);
    static QString sakuzuTitle(const QString& name);
    static QString saiseiTitle(const QString& name);
};
