#pragma once

#include <QPushButton>

// A line of the AI board's tabs that reacts to a tap over its whole width: its text at
// 11.5, left-aligned, light blue behind it while selected. The text wraps where the
// column is narrower than it, as a candidate's figures and its comparison with the game
// often are, instead of pushing the panel past its column.
class AiRowButton : public QPushButton {
    Q_OBJECT
public:
    AiRowButton(const QString& text, bool selected, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect _textBox(int width) const;
};
