#pragma once

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QStyle>
#include <QStyleFactory>

// Puts the application's font, palette and style back as they were when it was made. The
// program's frame sets its theme on the whole application; a test class that builds the
// frame keeps one, so that the classes run after it in the same process draw as alone.
class AppLookGuard {
public:
    AppLookGuard()
        : _font(QApplication::font()), _palette(QApplication::palette()), _style(QApplication::style()->name())
    {
    }
    ~AppLookGuard()
    {
        QApplication::setStyle(QStyleFactory::create(_style));
        QApplication::setPalette(_palette);
        QApplication::setFont(_font);
    }
    AppLookGuard(const AppLookGuard&) = delete;
    AppLookGuard& operator=(const AppLookGuard&) = delete;

private:
    const QFont _font;
    const QPalette _palette;
    const QString _style;
};
