#pragma once

#include <QMainWindow>

// The application frame: the one window every page of the program lives in.
class KorvaneApp : public QMainWindow {
    Q_OBJECT
public:
    explicit KorvaneApp(QWidget* parent = nullptr);
};
