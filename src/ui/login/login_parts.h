#pragma once

#include "net/api/apptext_330.h"

#include <QAbstractButton>
#include <QList>
#include <QScrollArea>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QRadioButton;
class QVBoxLayout;

// Widgets of the login page.

// Its widgets side by side, sharing the width by their stretch, while it is at least
// `threshold` pixels wide; one under the other, each at its least height, when narrower.
class LoginBreakRow : public QWidget {
    Q_OBJECT
public:
    explicit LoginBreakRow(int threshold = 700, QWidget* parent = nullptr);

    void addWidget(QWidget* widget, int stretch, int stackedMinHeight = 0);
    bool isRow() const;

    // As narrow as the widest of its widgets: below the threshold they stack.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrangeFor(int width);

    int _threshold;
    QBoxLayout* _box;
    QList<std::pair<QWidget*, int>> _stackedMinHeights;
};

// A compact radio choice of a room: the title in 13 point and, for some rooms, a second
// line in 11 point. Checkable; a group keeps one chosen.
class LoginRoomButton : public QAbstractButton {
    Q_OBJECT
public:
    LoginRoomButton(const QString& room, const QString& title, const QString& secondLine, QWidget* parent = nullptr);

    QString room() const { return _room; }
    QString secondLine() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return _second != nullptr; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _room;
    QRadioButton* _mark;
    QLabel* _title;
    QLabel* _second = nullptr;
    int _width;
};

// One line of a guide box: a gap for a blank line; else the text, plain, with its bullet
// in a column of its own, blue and underlined when it carries a link. A press on a
// linked line asks for the link to be opened.
class GuideLineView : public QWidget {
    Q_OBJECT
public:
    explicit GuideLineView(const KvBoxLine& line, QWidget* parent = nullptr);

    const KvBoxLine& line() const { return _line; }
    bool isLinked() const { return _linked; }

    static constexpr quint32 linkColour = 0xFF1565C0;

signals:
    void linkActivated(const QString& link);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    KvBoxLine _line;
    bool _linked = false;
};

// The framed box of a guide block: the lines in a scrolling column; empty without lines.
class GuideBox : public QScrollArea {
    Q_OBJECT
public:
    explicit GuideBox(QWidget* parent = nullptr);

    void setLines(const QList<KvBoxLine>& lines);
    QList<GuideLineView*> lineViews() const;

signals:
    void linkActivated(const QString& link);

private:
    QWidget* _column;
};
