/*
 * Carries a report on one picked line through a dialog, a request and a closing message, and draws
 * the button and the marking that go with it. The flow object opens the dialog and returns a
 * pending bool; the dialog's send button calls back into the flow, which makes the request. If the
 * dialog is still open when the reply comes, it is closed with the result and its close handler
 * shows the message before answering; otherwise the flow answers directly. The button is
 * independent of this and just runs the callback it was given.
 */
#include "ui/dialogs/report_dialog_314.h"

#include "net/api/server_addresses.h"
#include "net/community/kv_report_client.h"
#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/frame/kv_text_area.h"
#include "util/json/json.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOption>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kReportTitle = QStringLiteral("事務局へのお知らせ（通報）");
constexpr int kReportContentWidth = 420;
constexpr int kReportNoteLimit = 200;
constexpr qreal kReportTextBoxMaxHeight = 110;

bool reportContextShown(const QPointer<QWidget>& context)
{
    return context && KvNavigator::of(context) != nullptr;
}

// `note` is made by the caller, but adding it to the layout makes it a child of the content, which
// then owns it.
QWidget* reportContent(const KvReportPick& pick, KvTextArea* note)
{
    auto* content = new QWidget;
    content->setFixedWidth(kReportContentWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* intro = new QLabel(QStringLiteral("ふさわしくない書き込みを、事務局へお知らせします。事務局で確かめ、会員規約に沿ってお取り扱いします。"));
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    column->addWidget(intro);

    column->addWidget(new QLabel(QStringLiteral("相手の公開名")));
    auto* author = new QLineEdit(pick.by);
    author->setReadOnly(true);
    column->addWidget(author);

    // The line as it was written: plain text, never markup, scrolling when it is long.
    auto* line = new QLabel(pick.text);
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    line->setContentsMargins(8, 6, 8, 6);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* box = new QScrollArea;
    box->setObjectName(QStringLiteral("reportLineBox"));
    box->setWidget(line);
    box->setWidgetResizable(true);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setMaximumHeight(int(kReportTextBoxMaxHeight));
    box->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // The object name keeps the frame to this box. The second rule reaches through the viewport to
    // the label, so the text lies on the same grey.
    box->setStyleSheet(QStringLiteral("#reportLineBox { background: #F2F2F2; border: 1px solid #DDDDDD; border-radius: 3px; }"
                                      "#reportLineBox > QWidget > QWidget { background: #F2F2F2; }"));
    column->addWidget(box);

    column->addWidget(new QLabel(QStringLiteral("ひとこと（なくてもかまいません）")));
    column->addWidget(note);
    column->addWidget(note->counter());

    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(false);
    scroll->setFrameShape(QFrame::NoFrame);
    // On the dialog's card, not on a ground of its own.
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which turns the fill on.
    content->setAutoFillBackground(false);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    return scroll;
}

// The report dialog: "知らせる" keeps it open, its buttons disabled, until the report is
// sent, then closes it with the outcome.
class ReportDialog314 : public KvDialogOf<bool> {
public:
    ReportDialog314(const KvReportPick& pick, std::function<void(ReportDialog314*, const QString& note)> send)
        : KvDialogOf<bool>(kReportTitle, Outside::staysOpen), _note(new KvTextArea(1, 3, kReportNoteLimit))
    {
        setContent(reportContent(pick, _note));
        setInitialFocus(_note);
        _cancel = addActionButton(QStringLiteral("やめる"), Button::text, [this] { dismiss(); });
        _send = addActionButton(QStringLiteral("知らせる"), Button::filled, [this, send] {
            // Both go off before the request starts, so a second press cannot send the report
            // twice and the cancel button cannot close the dialog midway. They stay off, since the
            // dialog closes with the reply.
            _cancel->setEnabled(false);
            _send->setEnabled(false);
            send(this, _note->toPlainText());
        });
    }

private:
    KvTextArea* _note;
    QPushButton* _cancel;
    QPushButton* _send;
};

// One report from the dialog to the answer. It outlives the dialog and the calling screen,
// so the answer is given whatever closes first, and goes when the answer is given.
class ReportFlow314 : public QObject {
public:
    ReportFlow314(QWidget* context, const std::optional<QString>& apiBase, const KvReportPick& pick,
                  const QString& place, const QString& spot, const std::optional<QString>& token)
        : _context(context), _apiBase(apiBase.value_or(QString())), _pick(pick), _place(place), _spot(spot),
          _token(token)
    {
    }

    Pending<bool> start()
    {
        auto* dialog = new ReportDialog314(_pick, [this](ReportDialog314* d, const QString& note) { send(d, note); });
        dialog->open(_context).onDone(this, [this](const Outcome<std::optional<bool>>& closed) {
            const std::optional<bool> result = closed.ok() ? closed.value() : std::nullopt;
            // A value comes from finish() after the request and leads to the message. A close
            // without one, before anything was sent, means the member gave up, which answers
            // false.
            if (result)
                tell(*result);
            else if (!_sending)
                answer(false);
            // Else the screen left while sending: the send's outcome answers.
        });
        return _answer.pending();
    }

private:
    void send(ReportDialog314* dialog, const QString& note)
    {
        // Set before the request, since the close handler reads it to tell a cancelled report from
        // one whose reply is still to come.
        _sending = true;
        QPointer<ReportDialog314> shown(dialog);
        const Json payload = report_client_314::kvReportPayload(note, _pick, _place, _spot);
        auto* client = new KvReportClient(_apiBase, _token, this);
        client->send(payload).onDone(this, [this, shown, client](const Outcome<bool>& sent) {
            client->deleteLater();
            const bool ok = sent.ok() && sent.value();
            // One side answers, not both. finish() hands over to the close handler in start(),
            // which goes on to tell(); if the dialog has closed already, that handler has left the
            // answer to this branch.
            if (shown && shown->isOpen())
                shown->finish(ok);
            else
                answer(ok);
        });
    }

    void tell(bool ok)
    {
        if (!reportContextShown(_context)) {
            answer(ok);
            return;
        }
        auto* told = new KvDialogOf<bool>(kReportTitle, KvDialog::Outside::closes);
        told->setText(ok ? QStringLiteral("事務局へお知らせしました。ありがとうございました。")
                         : QStringLiteral("お知らせできませんでした。お手数ですが、") + server_addresses::supportMail()
                               + QStringLiteral(" へお知らせください。"));
        told->addButton(QStringLiteral("了解"), true, KvDialog::Button::filled);
        // The caller waits until the message is closed, and gets the result of the sending however
        // it was closed.
        told->open(_context).onDone(this, [this, ok](const Outcome<std::optional<bool>>&) { answer(ok); });
    }

    // Call it once per flow, as the last step. Deletion is deferred because the callers are
    // callbacks of this same object.
    void answer(bool ok)
    {
        _answer.resolve(ok);
        deleteLater();
    }

    QPointer<QWidget> _context;
    QString _apiBase;
    KvReportPick _pick;
    QString _place;
    QString _spot;
    std::optional<QString> _token;
    bool _sending = false;
    Promise<bool> _answer;
};

}  // namespace

// Draws on a grid of 24 by 24 units scaled to the shorter side: a size of 48 by 30 gives a unit of
// 1.25. The picture starts at the painter's origin, so centring it is the caller's task.
void KvKobanPainter::paint(QPainter& canvas, QSizeF size) const
{
    const qreal unit = std::min(size.width(), size.height()) / 24.0;
    if (!(unit > 0))
        return;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.scale(unit, unit);
    canvas.setPen(Qt::NoPen);

    canvas.setBrush(QColor::fromRgba(0xFFD32F2F));
    canvas.drawEllipse(QPointF(12, 3.4), 2.3, 2.3);

    const QColor slate = QColor::fromRgba(0xFF37474F);
    canvas.setBrush(slate);
    const QPointF roof[] = {{2, 11}, {12, 5.6}, {22, 11}};
    canvas.drawPolygon(roof, 3);
    // Starts at 10.4, above the roof's base at 11, so the two shapes overlap and no gap shows
    // between them.
    canvas.drawRoundedRect(QRectF(QPointF(4.2, 10.4), QPointF(19.8, 21.6)), 0.8, 0.8);

    canvas.setPen(QPen(Qt::white, 1.9, Qt::SolidLine, Qt::RoundCap));
    canvas.drawLine(QPointF(8.6, 13), QPointF(15.4, 19.6));
    canvas.drawLine(QPointF(15.4, 13), QPointF(8.6, 19.6));
    canvas.restore();
}

KvReportButton::KvReportButton(std::function<void()> onTap, qreal height, QWidget* parent)
    : QAbstractButton(parent), _onTap(std::move(onTap)), _height(height)
{
    setToolTip(QStringLiteral("事務局へのお知らせ（通報）"));
    setAccessibleName(QStringLiteral("通報"));
    // Tests the member, as the parameter has been moved from. A button made without a callback
    // starts disabled.
    setEnabled(bool(_onTap));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_onTap)
            _onTap();
    });
}

qreal KvReportButton::iconSide(qreal height)
{
    // Height 32 gives 28; 16 would give 12 and is raised to 14; 40 would give 36 and is held at
    // 30.
    return std::clamp(height - 4, 14.0, 30.0);
}

QSize KvReportButton::sizeHint() const
{
    return {qRound(iconSide(_height) + 8), qRound(_height)};
}

void KvReportButton::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    canvas.setRenderHint(QPainter::Antialiasing);
    if (isEnabled() && (isDown() || underMouse())) {
        QColor shade = palette().color(QPalette::Highlight);
        shade.setAlphaF(isDown() ? 0.22f : 0.10f);
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(shade);
        canvas.drawRoundedRect(QRectF(rect()), 4, 4);
    }
    const qreal side = iconSide(_height);
    canvas.setOpacity(isEnabled() ? 1.0 : 0.35);
    // Centres the icon: in a button of 36 by 32 an icon of 28 is shifted by 4 across and 2 down.
    canvas.translate((width() - side) / 2, (height() - side) / 2);
    KvKobanPainter().paint(canvas, QSizeF(side, side));
}

namespace report_dialog_314 {

void kvReportPickFirst(QWidget* context)
{
    kvShowSnack(context, QStringLiteral("通報する書き込みを、先に押して選んでください。"), 4000);
}

std::optional<KvReportDeco> kvReportPickDeco(bool picked, bool dark)
{
    if (!picked)
        return std::nullopt;
    KvReportDeco deco{QColor::fromRgba(0xFFC62828), 1.5, 2, std::nullopt};
    // The pale fill is for light mode; in dark mode the deco is returned with its fill unset.
    if (!dark)
        deco.fill = QColor::fromRgba(0xFFFFEBEE);
    return deco;
}

// The result is true just for a report that was sent; cancelling and failure both give false. The
// flow has no parent and frees itself once it has answered.
Pending<bool> showKvReportDialog(QWidget* context, const std::optional<QString>& apiBase, const KvReportPick& pick,
                                 const QString& place, const QString& spot, const std::optional<QString>& token)
{
    return (new ReportFlow314(context, apiBase, pick, place, spot, token))->start();
}

}  // namespace report_dialog_314
