/*
 * Builds a small fixed-height strip from one live judgement: a line of text, a two-coloured bar
 * and a note. The constructor does all the work, turning the value into texts and proportions
 * through the ai_live_321 helpers and fixing them in the child widgets. Nothing updates them
 * afterwards, so a new value needs a new widget.
 */
#include "ui/ai/ai_live_bar_321.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLabel* liveText(const QString& text, qreal points, bool bold, const QString& colour, const char* name)
{
    auto* label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setPointSizeF(points);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(u"QLabel { color: %1; background: transparent; border: none; }"_s.arg(colour));
    return label;
}

// Black's part on the left, white's on the right, by their thousandths, inside a frame.
class LiveSplit : public QWidget {
public:
    // The two parts must not both be zero, because paintEvent() divides by their sum.
    LiveSplit(int blackFlex, int whiteFlex) : _black(blackFlex), _white(whiteFlex)
    {
        setObjectName(u"ai_live_split"_s);
        setFixedHeight(10);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRectF inner = QRectF(rect()).adjusted(1, 1, -1, -1);
        // The inner area leaves one pixel a side for the frame. At a widget width of 202 it is 200
        // wide, and parts of 600 and 400 give black 120 and white the remaining 80.
        const qreal blackWidth = inner.width() * _black / qreal(_black + _white);
        p.fillRect(QRectF(inner.left(), inner.top(), blackWidth, inner.height()), QColor(0xFF222222));
        p.fillRect(QRectF(inner.left() + blackWidth, inner.top(), inner.width() - blackWidth, inner.height()),
                   QColor(0xFFF4F4F4));
        p.setPen(QPen(QColor(0, 0, 0, 222), 1));
        p.setBrush(Qt::NoBrush);
        // Half a pixel inwards centres the one-pixel pen on the outermost pixels, so that the
        // frame is not cut off.
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    int _black;
    int _white;
};

}  // namespace

AiLiveBar::AiLiveBar(const AiLive& live, QWidget* parent) : QFrame(parent), _live(live)
{
    using namespace ai_live_321;
    setObjectName(u"ai_live_bar_321"_s);
    // The selector must match the object name set above; naming the id keeps the border off the
    // child widgets.
    setStyleSheet(u"#ai_live_bar_321 { background: #FFFFFF; border: 1px solid rgba(0, 0, 0, 138); }"_s);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(0);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(liveText(aiLiveRateText(live.winRate), 12, true, u"rgba(0, 0, 0, 222)"_s, "ai_live_rate"), 1);
    // An empty text means no lead to show. The rate label has the stretch, so the lead sits at the
    // right edge.
    const QString lead = aiLiveLeadText(live.lead);
    if (!lead.isEmpty())
        row->addWidget(liveText(lead, 12, false, u"rgba(0, 0, 0, 222)"_s, "ai_live_lead"));
    column->addLayout(row);
    column->addSpacing(3);
    column->addWidget(new LiveSplit(aiLiveBlackFlex(live.winRate), aiLiveWhiteFlex(live.winRate)));
    column->addSpacing(2);
    column->addWidget(liveText(aiLiveNoteText(live), 10, false, u"#555555"_s, "ai_live_note"));
}
