#pragma once

#include "util/async/pending.h"

#include <QToolButton>

// The service's member terms, opened in the browser from the login screen's guide block
// and the settings screen's member page.
class KvKiyakuButton : public QToolButton {
    Q_OBJECT
public:
    // A compact text button with a book icon (16 pixels) and the label "会員規約".
    explicit KvKiyakuButton(qreal labelPoints = 12, QWidget* parent = nullptr);
};

namespace kiyaku_button_314 {

// Opens the terms page ("/annai/kiyaku.html") in the browser, waiting at most 10 s; when
// it did not open, the calling page (still shown) tells the address in a passing notice.
// True when it opened.
Pending<bool> kvOpenKiyakuPage(QWidget* context);

}  // namespace kiyaku_button_314
