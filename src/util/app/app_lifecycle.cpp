/*
 * Relays application state changes through one shared, lazily created object.
 */
#include "util/app/app_lifecycle.h"

AppLifecycle& AppLifecycle::instance()
{
    static AppLifecycle hub;
    return hub;
}

void AppLifecycle::publish(Qt::ApplicationState state)
{
    emit changed(state);
}
