#pragma once

#include "net/api/apptext_330.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <utility>

class QBoxLayout;
class QLabel;
class QPainter;
class QVBoxLayout;

// Widgets of the login page. They paint themselves rather than through style sheets,
// which would cost the page's first paint several milliseconds.

// The heights measured for the last few widths of a text that wraps: while they settle,
// layouts ask for a handful of widths in turn, and a single remembered width would be
// laid out anew at almost every question.
class LoginHeights {
public:
    std::optional<int> find(int width) const;
    void keep(int width, int height);

private:
    std::array<std::pair<int, int>, 4> _entries{{{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}};
    std::size_t _next = 0;
};

// A text that wraps anywhere, kept laid out: layouts ask the same width again and again
// while they settle, and the paint draws the lines laid out last as they are.
class LoginWrappedText {
public:
    LoginWrappedText(const QString& text, const QFont& font, Qt::Alignment align = Qt::AlignLeft);

    // Lays the lines out at `width`, each `lineHeight` high (0: the font's own), and
    // gives the height of them all.
    int layOut(int width, int lineHeight);
    // The width of the longest line as laid out last.
    int widest() const;
    void draw(QPainter& painter, QPoint at) const;

private:
    QTextLayout _layout;
    int _width = -1;
    int _lineHeight = -1;
    int _height = 0;
};

// A card with rounded corners: a fill and an optional border.
class LoginCard : public QWidget {
    Q_OBJECT
public:
    LoginCard(QColor fill, std::optional<QColor> border, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _fill;
    std::optional<QColor> _border;
};

// A button drawn as its text in a rounded outline (the "outlined" buttons of the page),
// or filled with a colour (the "filled" and "tonal" ones).
class LoginButton : public QPushButton {
    Q_OBJECT
public:
    enum class Look { outlined, filled };
    LoginButton(const QString& text, Look look, QColor ink, QColor fill = QColor(), QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look _look;
    QColor _ink;
    QColor _fill;
    // The size asked for, and the text and font it was measured for: layouts ask again
    // and again while they settle.
    mutable std::optional<QSize> _hint;
    mutable QString _hintText;
    mutable QFont _hintFont;
};

// The line indicator's dot: a filled circle of 12 pixels.
class LoginDot : public QWidget {
    Q_OBJECT
public:
    explicit LoginDot(QWidget* parent = nullptr);
    void setColour(QColor colour);
    QColor colour() const { return _colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _colour;
};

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
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrangeFor(int width);

    int _threshold;
    QBoxLayout* _box;
    QList<std::pair<QWidget*, int>> _stackedMinHeights;
};

// A compact radio choice of a room: the title in 13 point and, for some rooms, a second
// line in 11 point. Checkable; a group keeps one chosen. Rooms without a second line are
// exactly 210 pixels wide (a name too long for that breaks before its bracket), the others
// as wide as they need up to 380.
class LoginRoomButton : public QAbstractButton {
    Q_OBJECT
public:
    LoginRoomButton(const QString& room, const QString& title, const QString& secondLine, QWidget* parent = nullptr);

    QString room() const { return _room; }
    QString secondLine() const { return _second; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int markSide() const;
    int textWidth(int width) const;

    QString _room;
    mutable LoginHeights _measured;
    QString _shownTitle;  // the title as drawn, perhaps in two lines
    QString _second;
    QFont _titleFont;
    QFont _secondFont;
    QSize _titleSize;  // lines broken only where _shownTitle breaks them
    mutable std::unique_ptr<LoginWrappedText> _secondText;  // null without a second line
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
    QString bullet() const { return _bullet; }
    // The text beside the bullet (the whole text without one).
    QString rest() const { return _rest; }
    QColor ink() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    static constexpr quint32 linkColour = 0xFF1565C0;

signals:
    void linkActivated(const QString& link);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int restWidth(int width) const;
    // The text beside the bullet in the view's font, made when first measured.
    LoginWrappedText& restText() const;

    mutable LoginHeights _measured;
    mutable std::unique_ptr<LoginWrappedText> _restText;
    KvBoxLine _line;
    bool _linked = false;
    QString _bullet;
    QString _rest;
};

// The framed box of a guide block: the lines in a scrolling column as wide as the box;
// empty without lines. It fills the room its block leaves it, whatever its lines.
class GuideBox : public QScrollArea {
    Q_OBJECT
public:
    explicit GuideBox(QWidget* parent = nullptr);

    void setLines(const QList<KvBoxLine>& lines);
    QList<GuideLineView*> lineViews() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

signals:
    void linkActivated(const QString& link);

private:
    QWidget* _column;
};
