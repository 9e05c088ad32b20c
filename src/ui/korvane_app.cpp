/*
 * Sets the main window's title and its initial size.
 */
#include "ui/korvane_app.h"

KorvaneApp::KorvaneApp(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("コルヴァン 対局"));
    resize(1200, 800);
}
