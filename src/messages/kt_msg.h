#pragma once

#include <QString>

// The window titles of the study, diagram and replay screens, and the lines that tell the
// member what of the study room's messages was cut or left out.
class KtMsg {
public:
    KtMsg() = delete;

    // "コルヴァン − <name> − 検討画面"; without the name when it is empty.
    static QString kentouTitle(const QString& name);
    static QString sakuzuTitle(const QString& name);
    static QString saiseiTitle(const QString& name);

    static QString roomCutNotice();          // a text or a line's moves shown in part
    static QString roomTextFullNotice();     // comments beyond the study's text left out
    static QString roomLinesFullNotice();    // reference lines beyond the study's bound
    static QString roomMarksFullNotice();    // marks beyond the study's bound
    static QString roomLineUnreadNotice();   // a line passed over (an id no line can have)
};
