#pragma once

#include "util/game/game_view_rules.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QLayout;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// The small controls that give the game screens one look. Each routine takes values and
// callbacks and answers a new control; colours are ARGB. The layout rules are in
// util/game/game_view_rules.h.
namespace game_view_parts {

// A filled button 28 high (40 with touch-sized buttons) and at least 34 wide, its label
// white and bold; disabled and grey without a callback.
QPushButton* gvBtn(const QString& label, quint32 colour, std::function<void()> onPress = {});

// A grey strip holding `layout` with margins of 4, as high as its rows at the width it
// gets.
QWidget* gvStrip(QLayout* layout);
// A grey strip: the buttons in a wrapping group that takes the free width, then the
// trailing controls, all at the top.
QWidget* gvToolStripRow(const QList<QWidget*>& buttons, const QList<QWidget*>& trailing = {});
// The same grey strip with the controls in one plain row.
QWidget* gvStripRow(const QList<QWidget*>& controls);

// The move number padded to three digits (007; 1234 as it is), black face when black is
// to play.
QLabel* gvMoveNoBadge(int moveNo, bool black);
// The badge's text.
QString gvMoveNoText(int moveNo);
// Shows another move number and side to move in a badge of gvMoveNoBadge, in place.
void gvSetMoveNoBadge(QLabel* badge, int moveNo, bool black);
// A clock's text in a white box with a dark border.
QLabel* gvTimerBox(const QString& text);

// A bordered white box holding `body` (scrolling when a height is given and `scrollBody`),
// over a dark strip of tabs; a tab's tap calls `onTab` with its index.
QWidget* gvTopPanelFrame(int selected, QWidget* body, std::optional<int> height, std::function<void(int)> onTab,
                         const QStringList& labels, bool scrollBody = true);

// One table row of three cells of equal height, 3 : 2 : 3 wide; the centre is white.
QWidget* gvRow(QWidget* left, const QString& centre, QWidget* right, std::optional<quint32> lBg = {},
               std::optional<quint32> rBg = {});
// A table cell with a thin grey border and the control centred; white without `bg`.
QWidget* gvCell(QWidget* control, std::optional<quint32> bg = {});
// Gives a cell of gvCell another background, in place.
void gvSetCellBackground(QWidget* cell, std::optional<quint32> bg);
// One centred line of text that ends in an ellipsis when it does not fit.
QLabel* gvText(const QString& text, bool bold = false, std::optional<quint32> c = {}, qreal size = 11.5);

// A white box of the given height with a "—" in its middle and a border of that colour:
// the place of a panel whose data has not come yet.
QWidget* gvPlaceholderBox(int height, quint32 border);

// A white bordered box of the given height with the lines in a scrolling column; no lines
// show one empty line.
QWidget* gvMessageBox(const QList<GvMsgLine>& lines, int height);
// Shows `lines` in a box of gvMessageBox in place: its lines take the new texts, and lines
// are added or taken off at the end to match; false for a box gvMessageBox did not make.
bool gvRefillMessageBox(QWidget* box, const QList<GvMsgLine>& lines);

// A place in a screen's side column that holds one part at a time, and the part put in
// it (the one before deleted; null leaves it empty). The part takes its polished size.
QWidget* gvSlot(const QString& name = {});
void gvPutInSlot(QWidget* slot, QWidget* part);

// A screen's side column, scrolling up and down only: its layout stacks the parts
// `spacing` apart, without margins.
struct GvSideColumn {
    QScrollArea* scroll = nullptr;
    QWidget* column = nullptr;
    QVBoxLayout* layout = nullptr;
};
GvSideColumn gvSideColumn(QWidget* parent, int spacing);

// The body of a board page in two layouts: wide, the board column beside the panel in a
// scrolling column `panelWidth` wide; narrow, one scrolling column of the board column
// over the panel, never scrolling sideways. The frame starts empty: gvSetPageWide places
// the parts.
struct GvPageFrameArgs {
    int panelWidth = 0;
    // The scrolling views and their bars paint no background, so the page's own shows
    // through them.
    bool seeThrough = false;
    // The wide layout's panel scrolls sideways when it is wider than its view.
    bool panelScrollsSideways = false;
};
QWidget* gvPageFrame(QWidget* boardColumn, QWidget* panel, const GvPageFrameArgs& args);
// Shows a page frame's wide or narrow layout; the parts move only when it changes.
void gvSetPageWide(QWidget* frame, bool wide);

}  // namespace game_view_parts
