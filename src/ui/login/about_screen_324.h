#pragma once

#include "ui/frame/kv_page.h"

#include <QToolButton>

class QLabel;

// The about page: the program, its build, and the licence texts of the open-source Go AI
// on which the service's AI features rest, with the page of the libraries' licences.
class KvAboutScreen : public KvPage {
    Q_OBJECT
public:
    explicit KvAboutScreen(QWidget* parent = nullptr);

    // The two licence boxes, in their order.
    QList<QLabel*> licenceBoxes() const;

    // The MIT licence's text as the boxes show it.
    static QString mitLicenceText();
};

// A compact text button with an information icon (16 pixels) and the label
// "このアプリについて": it pushes the about page.
class KvAboutButton : public QToolButton {
    Q_OBJECT
public:
    explicit KvAboutButton(qreal labelPoints = 12, QWidget* parent = nullptr);
};
