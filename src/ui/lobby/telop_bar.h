#pragma once

#include "util/async/clock.h"

#include <QPixmap>
#include <QStaticText>
#include <QString>
#include <QWidget>

#include <map>
#include <optional>

// The lobby's one-line notice under the games: its text scrolls from right to left
// across the bar, over and over, each pass starting with an empty bar. One pass lasts the
// bar's and the text's widths over the speed (4 to 120 s); it follows every change of the
// text or the width. The text is laid out once per change; the motion only moves it, by
// whole pixels, repainting the bar alone and only when the text has moved a pixel. The
// motion runs on the program's clock while there is a text and a width, and repaints
// only while the bar is visible.
class TelopBar : public QWidget {
    Q_OBJECT
public:
    // The lobby's speed, in pixels per second.
    static constexpr double kLobbySpeed = 40;

    explicit TelopBar(QWidget* parent = nullptr);
    ~TelopBar() override;

    void setText(const QString& text);
    QString text() const { return _text; }
    void setSpeed(double pixelsPerSecond);

    // The motion: whether it runs, the length of one pass, the place in the pass (0..1)
    // and the text's left edge inside the bar.
    bool running() const { return _passMs.has_value(); }
    std::optional<qint64> passMs() const { return _passMs; }
    double value() const;
    double textX() const;
    // Where the text stands when painted: textX() in whole pixels.
    int shownX() const;
    double textWidth() const { return _textWidth; }
    // The width the text crosses.
    double boxWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void _layOut();
    void _sync();
    void _tickWhileShown();
    QRect _inner() const;
    // Where the text stands at `x` inside the bar.
    QRect _textRect(int x) const;
    const QPixmap& _tile(int index);

    QString _text;
    double _speed = kLobbySpeed;
    QStaticText _laid;
    double _textWidth = 0;
    std::optional<qint64> _passMs;
    qint64 _startMs = 0;
    Timer _ticker;
    qint64 _stepMs = 0;
    int _paintedX = 0;
    // The text drawn into pictures side by side, by index, those in view only: a step
    // moves pictures instead of drawing glyphs again.
    std::map<int, QPixmap> _tiles;
};
