#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QListView>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

// The list of a chat's lines, shared by the lobby's chat and the game rooms' chats: each
// line is a plain text wrapped to the list's width, in a box of its own look. The list
// keeps any number of lines: each line's height is measured once for a width and a type
// size, so adding a line to a long chat costs no more than to a short one.

// How one line looks.
struct ChatLineLook {
    QColor text = QColor(0xFF1C1C1C);
    std::optional<QColor> fill;    // none: no box
    std::optional<QColor> border;  // none: no frame
    qreal borderWidth = 0;
    qreal radius = 0;

    friend bool operator==(const ChatLineLook&, const ChatLineLook&) = default;
};

struct ChatLineItem {
    QString text;  // as said; shown as plain text
    ChatLineLook look;
};

class ChatLineModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const ChatLineItem& item(int row) const { return _items.at(row); }
    // What the line shows: its text with control characters made visible.
    const QString& shown(int row) const { return _shown.at(row); }

    void append(ChatLineItem item);
    void setItems(QList<ChatLineItem> items);
    void setLook(int row, const ChatLineLook& look);
    // Drops the first `count` lines.
    void removeFirst(int count);
    void clear() { setItems({}); }

    // The measured height of a row for `key` (width and type size), if any.
    std::optional<int> heightOf(int row, qint64 key) const;
    void rememberHeight(int row, qint64 key, int height) const;
    // The row's text laid out on one line at the type size `key`: its width and height.
    std::optional<QSizeF> naturalOf(int row, qint64 key) const;
    void rememberNatural(int row, qint64 key, QSizeF natural) const;

private:
    QList<ChatLineItem> _items;
    QList<QString> _shown;
    mutable QList<int> _heights;  // −1 where not measured
    mutable qint64 _heightKey = -1;
    mutable QList<QSizeF> _naturals;  // negative where not measured
    mutable qint64 _naturalKey = -1;
};

class ChatLineView : public QListView {
    Q_OBJECT
public:
    explicit ChatLineView(QWidget* parent = nullptr);

    ChatLineModel* lines() const { return _model; }

    qreal fontPoints() const { return _points; }
    void setFontPoints(qreal points);
    // Runs on a tap on a line, with its row.
    void setOnTap(std::function<void(int)> onTap) { _onTap = std::move(onTap); }
    // The rectangle of a row in the viewport (laid out first when a layout is due).
    QRect lineRect(int row);
    // The height of a row as measured now.
    int lineHeight(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ChatLineModel* _model;
    qreal _points = 12;
    std::function<void(int)> _onTap;
};
