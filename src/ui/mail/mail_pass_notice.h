#pragma once

#include <QWidget>

// The notice of a pass over the correspondence board: it covers the whole board area and
// takes every press on it, so nothing reaches the board; a tap hides it. Near the top, a
// white card with the passing side's stone and "パス".
class MailPassNotice : public QWidget {
    Q_OBJECT
public:
    explicit MailPassNotice(QWidget* parent = nullptr);

    // The passing side: 1 black, else white.
    void setColour(int colour);
    int colour() const { return _colour; }

signals:
    void tapped();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int _colour = 1;
};
