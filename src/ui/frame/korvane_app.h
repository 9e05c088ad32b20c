#pragma once

#include <QMainWindow>

class MethodChannel;

// The application frame: the one window in which every page of the program lives. It
// sets the theme and the locale, makes the navigator (bound to kvNavigatorKey) with the
// login screen as home page, and puts one close-guard host above the navigator, so the
// host outlives every page.
class KorvaneApp : public QMainWindow {
    Q_OBJECT
public:
    // `closeChannel`: the channel on which the window shell asks before closing.
    explicit KorvaneApp(MethodChannel& closeChannel, QWidget* parent = nullptr);
};
