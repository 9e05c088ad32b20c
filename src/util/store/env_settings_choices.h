#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the settings screen's study and board tabs offer for the environment settings, and
// how it writes the values in its choice lists.
namespace env_settings_choices {

// Seconds per move of the automatic replay: 1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0.
QList<double> replaySpeeds();
// Seconds a press must be held: 0.15, 0.2, 0.25, 0.3, 0.4, 0.5, 0.6, 0.7.
QList<double> moveInvalidSecs();
// Seconds after which a watcher's study invitation closes: 3 to 10.
QList<int> guideAutoEndSecs();
// The sizes of the photographic board, by boardSize 0 to 4.
QStringList boardSizeLabels();

// Shortest decimal form, with ".0" on a whole number ("1.0", "2.5").
QString replaySpeedLabel(double seconds);
// Shortest decimal form, a whole number without a fraction ("1", "0.15").
QString moveInvalidLabel(double seconds);
// Two digits ("03", "10").
QString autoEndLabel(int seconds);

// The choices a list offers for `value`: the list itself, with the value in front when it
// is not among them, so a stored value always shows as it is.
template <class T>
QList<T> withCurrent(QList<T> choices, T value)
{
    if (!choices.contains(value))
        choices.prepend(value);
    return choices;
}

}  // namespace env_settings_choices
