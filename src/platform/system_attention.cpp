/*
 * Sounds the application beep for an alert and answers a haptic request with a failure at once.
 */
#include "platform/system_attention.h"

#include <QApplication>

Pending<std::monostate> SystemAttention::alert()
{
    QApplication::beep();
    return Pending<std::monostate>::resolved({});
}

Pending<std::monostate> SystemAttention::haptic()
{
    return Pending<std::monostate>::failed(Failure::transport(QStringLiteral("no haptic device")));
}
