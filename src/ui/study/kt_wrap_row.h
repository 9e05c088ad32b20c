#pragma once

#include <QWidget>

// Lays its children out left to right in rows, wrapping at its width.
class KtWrapRow : public QWidget {
    Q_OBJECT
public:
    explicit KtWrapRow(QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    int _place(int width, bool apply) const;
};
