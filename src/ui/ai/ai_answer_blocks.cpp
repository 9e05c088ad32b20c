/*
 * Shows the open AI answer as a graph and, for some answers, a table of average losses. rebuild()
 * throws the body away and builds a new one from the state's current result, so it has to run
 * again for the table to follow a new result. The graph area reads the result afresh at each paint
 * and press instead of keeping it, and a press moves the state to another position. Without a
 * result a short notice takes the graph's place.
 */
#include "ui/ai/ai_answer_blocks.h"

#include "messages/ai_msg.h"
#include "ui/ai/ai_board_screen_state.h"
#include "ui/ai/ai_board_tabs.h"
#include "ui/ai/ai_graph_painter.h"
#include "ui/ai/ai_board_controls.h"
#include "util/ai/ai_logic_320.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The graph of the open answer, 96 high; a touch goes to the position under it.
class GraphArea : public QWidget {
public:
    explicit GraphArea(AiBoardScreenState& state) : _state(state)
    {
        setObjectName(u"ai_graph"_s);
        setFixedHeight(96);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const KvAiResult* result = _state._result();
        if (!result)
            return;
        QPainter canvas(this);
        AiGraphPainter(*result, result->side, _state.currentPosition()).paint(canvas, QSizeF(size()));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        const KvAiResult* result = _state._result();
        if (!result || width() <= 0)
            return;
        // The last position is one less than the number of graph values, since positions count
        // from 0. A press at x 150 in a width of 600 passes 0.25.
        const int last = int(result->graphWr.size()) - 1;
        _state._go(ai_logic_320::kvAiGraphTurn(last, event->position().x() / width()));
    }

private:
    AiBoardScreenState& _state;
};

QLabel* avgCell(const QString& text, bool bold)
{
    auto* cell = new QLabel(text);
    cell->setAlignment(Qt::AlignCenter);
    QFont font = cell->font();
    font.setPointSizeF(11);
    font.setBold(bold);
    cell->setFont(font);
    cell->setStyleSheet(u"QLabel { padding: 2px; border: 1px solid #9E9E9E; background: white; color: rgba(0, 0, 0, 222); }"_s);
    return cell;
}

}  // namespace

AiAnswerBlocks::AiAnswerBlocks(AiBoardScreenState& state, QWidget* parent) : QWidget(parent), _state(state)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

// Twelve significant digits drop binary noise before rounding: a product of 2.4999999999999996
// reads back as 2.5 and rounds to 3, shown as 0.3目. A missing, infinite or NaN value gets a dash.
QString AiAnswerBlocks::avgText(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return u"－"_s;
    // To a tenth, half away from zero on the decimal value; a rounded −0 reads 0.0.
    const double tenths = std::round(QString::number(*value * 10, 'g', 12).toDouble());
    return QString::number(tenths == 0 ? 0.0 : tenths / 10, 'f', 1) + u"目"_s;
}

void AiAnswerBlocks::rebuild()
{
    if (_body) {
        // deleteLater keeps the old body alive until control is back in the event loop, so a
        // rebuild started from one of its widgets' handlers does not destroy a widget in use.
        // Hiding it keeps it out of sight until then.
        _body->hide();
        _body->deleteLater();
    }
    _area = nullptr;
    _body = new QWidget;
    auto* column = new QVBoxLayout(_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(_graph());
    if (QWidget* table = _avgTable())
        column->addWidget(table);
    layout()->addWidget(_body);
    _body->show();
}

QWidget* AiAnswerBlocks::_graph()
{
    const KvAiResult* result = _state._result();
    if (!result)
        return AiBoardControls::_small(AiBoardTabs::noAnswerText(), {false, 0x8A000000});
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(AiBoardControls::_small(u"形勢グラフ（"_s + AiMsg::graphSide(result->side) + u"）"_s, {true, {}}));
    _area = new GraphArea(_state);
    column->addWidget(_area);
    return block;
}

QWidget* AiAnswerBlocks::_avgTable()
{
    const KvAiResult* result = _state._result();
    // Only type A answers with averages have a table; rebuild() adds nothing for null.
    if (!result || result->type != u"A" || !result->avg)
        return nullptr;
    auto* block = new QWidget;
    block->setObjectName(u"ai_avg_table"_s);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(AiBoardControls::_small(u"着手の平均スコアー（1手あたりの損）"_s, {true, {}}));
    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    const QString heads[] = {QString(), u"総合"_s, u"布石"_s, u"中盤"_s, u"終盤"_s};
    for (int c = 0; c < 5; ++c)
        grid->addWidget(avgCell(heads[c], true), 0, c);
    const std::pair<QString, const KvAiAvgRow*> rows[] = {{u"黒"_s, &result->avg->b}, {u"白"_s, &result->avg->w}};
    for (int r = 0; r < 2; ++r) {
        grid->addWidget(avgCell(rows[r].first, false), r + 1, 0);
        // Row 0 holds the headings and column 0 the colours, hence the shift by one: the first
        // value of 黒 lands in row 1, column 1.
        for (int c = 0; c < 4; ++c)
            grid->addWidget(avgCell(avgText((*rows[r].second)[c]), false), r + 1, c + 1);
    }
    column->addLayout(grid);
    column->addWidget(AiBoardControls::_small(
        u"小さいほど良い（0.0目＝AI の最善どおり）。布石・中盤・終盤の手数は「段階しぼり」と同じ区切り。"_s, {false, 0x8A000000}));
    return block;
}
