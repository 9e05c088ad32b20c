#pragma once

#include <QAbstractButton>
#include <QRgb>

#include <functional>

// The one tool button of the study screen: a rounded rectangle in the tool's colour with
// its label in white bold type. Without an action it is drawn faded and ignores taps.
class KtButton : public QAbstractButton {
    Q_OBJECT
public:
    // The tool colours.
    static constexpr QRgb kGeneral = 0xFF37474F;
    static constexpr QRgb kNavigation = 0xFF546E7A;
    static constexpr QRgb kRight = 0xFF6D3540;  // stance, AI, the edit right, sending diagrams
    static constexpr QRgb kEnd = 0xFF1C1C1C;
    static constexpr QRgb kDelete = 0xFFC7A500;

    KtButton(const QString& label, QRgb colour, QWidget* parent = nullptr);

    // None disables the button.
    void setAction(std::function<void()> action);
    void setColour(QRgb colour);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRgb _colour;
    std::function<void()> _action;
};

// `_btn`: a tool button with its label, colour and action (none: disabled).
KtButton* ktButton(const QString& label, QRgb colour, std::function<void()> action, QWidget* parent = nullptr);
