#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

// The lesson screen's display pieces, shared by its tabs and the lobby's walk-in dialog.
// Colours are ARGB.
namespace lesson_kit {

inline constexpr quint32 kPurple = 0xFF5E35B1;
inline constexpr quint32 kGrey = 0xFF5A6672;

// A filled button 30 high with a white bold label; disabled without an action.
QPushButton* btn(const QString& label, quint32 colour, std::function<void()> action = {});
// A label at 13 pt in a column `labelWidth` wide, `labelTop` pixels down, and the field
// at its right (a text filling the rest, a control at its own width), with the hint
// under it in 11 pt grey when not empty.
QWidget* labelledRow(const QString& label, QWidget* field, const QString& hint, int labelWidth, bool bold,
                     int labelTop);
// A bold label column 150 wide and the field, with the hint under it when not empty.
QWidget* formRow(const QString& label, QWidget* field, const QString& hint = {});
// A text in `points`, wrapping; `argb` 0 keeps the palette's colour.
QWidget* note(const QString& text, qreal points = 12, bool bold = false, quint32 argb = 0);

// One column of a table: title and width in pixels.
struct TableColumn {
    QString title;
    int width = 0;
};

// The screen's table, drawn in one widget so that hundreds of rows stay cheap: a header,
// the empty text without rows, one line per row with the caller's cells (missing cells
// empty, extra ones dropped); the picked line on dark blue. Scrolls sideways when narrow.
class LessonTable : public QWidget {
    Q_OBJECT
public:
    LessonTable(QList<TableColumn> columns, QList<QStringList> cells, QList<qint64> ids, QString empty,
                std::optional<qint64> picked, std::function<void(qint64)> onTap, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The text of cell `column` of line `row`.
    QString cell(int row, int column) const;
    int rowCount() const { return int(_cells.size()); }
    int rowAt(int y) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int _lineHeight() const;

    QList<TableColumn> _columns;
    QList<QStringList> _cells;
    QList<qint64> _ids;
    QString _empty;
    std::optional<qint64> _picked;
    std::function<void(qint64)> _onTap;
};

// The table in a box that scrolls sideways. `cellsOf` gives a row's texts and `idOf` its
// id text (read as a decimal integer, 0 when it does not read).
template <class Row>
QWidget* table(const std::function<QStringList(const Row&)>& cellsOf, const QList<TableColumn>& columns,
               const QString& empty, const std::function<QString(const Row&)>& idOf,
               std::function<void(qint64)> onTap, const QList<Row>& rows, std::optional<qint64> picked);

QWidget* tableBox(LessonTable* table);
qint64 tableId(const QString& idText);

template <class Row>
QWidget* table(const std::function<QStringList(const Row&)>& cellsOf, const QList<TableColumn>& columns,
               const QString& empty, const std::function<QString(const Row&)>& idOf,
               std::function<void(qint64)> onTap, const QList<Row>& rows, std::optional<qint64> picked)
{
    QList<QStringList> cells;
    QList<qint64> ids;
    cells.reserve(rows.size());
    ids.reserve(rows.size());
    for (const Row& row : rows) {
        cells.append(cellsOf(row));
        ids.append(tableId(idOf(row)));
    }
    return tableBox(new LessonTable(columns, std::move(cells), std::move(ids), empty, picked, std::move(onTap)));
}

}  // namespace lesson_kit
