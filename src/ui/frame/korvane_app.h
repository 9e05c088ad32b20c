#pragma once

#include <QMainWindow>
#include <QMargins>
#include <QRect>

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

    // The window's size when nothing limits it.
    static constexpr QSize kOpenSize{1200, 800};
    // What the window manager's frame (title bar and borders) may add around the window;
    // it is known only once the window is shown.
    static constexpr QMargins kFrameAllowance{8, 40, 8, 8};
    // Where the window opens in `available` (the screen less its panels): kOpenSize, made
    // smaller where it would not fit with its frame, and centred.
    static QRect openGeometry(const QRect& available, const QMargins& frame = kFrameAllowance);
};
