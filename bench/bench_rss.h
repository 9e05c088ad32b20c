#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A line of /proc/self/status in megabytes ("VmRSS": resident now, "VmHWM": its peak,
// "RssAnon" and "RssFile": the resident anonymous and file-backed pages),
// -1 when unreadable.
inline double benchMegabytes(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray wanted = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// Starts the peak ("VmHWM") over from the resident memory of now.
inline void benchResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}
