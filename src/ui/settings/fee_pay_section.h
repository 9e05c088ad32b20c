#pragma once

#include "net/lobby/my_page_ops.h"
#include "ui/settings/my_page_parts.h"
#include "ui/settings/my_page_section.h"
#include "util/async/clock.h"


#include <optional>

class QLabel;
class QPushButton;

// The member page's section "■ 会費のお支払い": whether a card is registered for the
// membership fee, and the way to register, replace or remove it. Card numbers never pass
// through the program: it asks the service for the payment provider's page, opens it in
// the browser, and then watches the card state every 5 s until it changes (at most 120
// times, and never after the screen has closed).
class FeePaySection : public MyPageSection {
    Q_OBJECT
public:
    static constexpr qint64 watchEveryMs = 5000;
    static constexpr int watchAtMost = 120;

    explicit FeePaySection(const MyPageOps& ops, QWidget* parent = nullptr);

    // Reads the card state (when the screen starts, after a removal, on each watch tick).
    void load();
    // Stops the watch (the screen closes).
    void stop();

    // "カードを登録する" or "カードを登録し直す".
    void openCardPage();
    // "カードを削除する", after the member confirms.
    void removeCard();

    bool watching() const { return _watch.isActive(); }
    const std::optional<KvFeeCredit>& state() const { return _state; }

private:
    void startWatch();
    void finishPage(const my_page_answers::SectionNote& note, bool opened);
    void redraw() override;

    MyPageOps _ops;
    std::optional<KvFeeCredit> _state;
    bool _loaded = false;
    Timer _watch;
    int _ticks = 0;

    QLabel* _status;
    QWidget* _ready;
    QLabel* _registered;
    my_page_parts::ValueRow _cardLabel;
    QPushButton* _page;
    QPushButton* _remove;
};
