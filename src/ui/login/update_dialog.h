#pragma once

#include "util/async/pending.h"

#include <QString>

class QWidget;

// The dialog of the update gate.
namespace update_dialog {

// Shows the service's text over the page of `context` with "ダウンロードのページを開く"
// and "閉じる" (blocking) or "あとで" (notice); a tap outside does not close it. On the
// first button the download page goes to the browser (at most 10 s; a failure is not
// told). Answers once the dialog has closed and the page was handed over: true for the
// first button. Nothing is shown, and the answer is false at once, for an empty text or
// a page that is no longer shown.
Pending<bool> desktopWindow(QWidget* context, const QString& text, bool blocking);

}  // namespace update_dialog
