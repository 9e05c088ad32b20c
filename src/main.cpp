#include "ui/korvane_app.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    KorvaneApp frame;
    frame.show();
    return app.exec();
}
