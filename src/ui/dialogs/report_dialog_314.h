#pragma once

#include "net/community/report_client_314.h"
#include "util/async/pending.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

// Reporting a written line to the service's office: the small button with the police-box
// icon that chats and message views carry, the frame of a picked line, and the dialog that
// sends the report. The screens decide which lines may be picked and keep the pick.

// The police-box icon on a 24 × 24 grid, scaled so that 24 units fill the shorter side.
class KvKobanPainter {
public:
    void paint(QPainter& canvas, QSizeF size) const;
};

// The report button: width side + 8 for the given height, where side is height − 4 held
// within 14 and 30. Without an action it is disabled and its icon drawn faint.
class KvReportButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit KvReportButton(std::function<void()> onTap, qreal height, QWidget* parent = nullptr);

    // The icon's side for a button of `height`.
    static qreal iconSide(qreal height);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> _onTap;
    qreal _height;
};

// How a picked line is framed: a red border, filled light red unless on a dark ground.
struct KvReportDeco {
    QColor border;
    qreal width = 0;
    qreal radius = 0;
    std::optional<QColor> fill;
};

namespace report_dialog_314 {

// "通報する書き込みを、先に押して選んでください。" for 4 s, where the context has a place for
// passing notices (the report button pressed before a line was picked).
void kvReportPickFirst(QWidget* context);

// The frame of a picked line; none for a line that is not picked.
std::optional<KvReportDeco> kvReportPickDeco(bool picked, bool dark = false);

// Asks for an optional note, sends the report with the member's WebSocket token and tells
// the member how it went. True when the office accepted it; false when the member gave up
// or the report failed. A screen that closes meanwhile gets its answer without the result
// dialog.
Pending<bool> showKvReportDialog(QWidget* context, const std::optional<QString>& apiBase, const KvReportPick& pick,
                                 const QString& place, const QString& spot, const std::optional<QString>& token);

}  // namespace report_dialog_314
