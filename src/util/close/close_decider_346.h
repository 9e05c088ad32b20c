#pragma once

#include "util/async/pending.h"
#include "util/close/close_guard_346.h"

#include <QList>
#include <QObject>

#include <functional>

// Decides whether the window may close: a screen's back action goes first and refuses
// the close; the member is asked only while work is at stake; while the question is
// open every further request is refused; after the member agreed, the next request
// passes without a question.
class CloseDecider346 : public QObject {
    Q_OBJECT
public:
    // Asks the member about the reasons: true to close.
    using Opener = std::function<Pending<bool>(const QList<CloseReason>& reasons)>;

    explicit CloseDecider346(Opener opener, QObject* parent = nullptr);

    // True: the window may close.
    Pending<bool> decide();

    bool asking() const { return _asking; }
    bool approved() const { return _approved; }

private:
    Opener _opener;
    bool _asking = false;
    bool _approved = false;
};
