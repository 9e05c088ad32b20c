#pragma once

#include "util/async/pending.h"
#include "util/close/close_decider_346.h"
#include "util/close/close_guard_346.h"
#include "util/close/method_channel.h"

#include <QList>
#include <QWidget>

class QSessionManager;

// The question before the window closes with work at stake, shown on `context`: true
// only when "閉じる" was pressed.
Pending<bool> kvAskClose(QWidget* context, const QList<CloseReason>& reasons);

// Stands above the navigator for the program's whole run and answers both ways in which
// the window can be asked to close: the window shell's "askClose" over the close channel
// and the application's own quit request (a quit, the end of the session). A quit that
// is agreed ends the program itself (closeApp), so it is not asked a second time on the
// way out.
class KvCloseGuardHost : public QWidget {
    Q_OBJECT
public:
    // Shows `child` (the navigator with every page; an empty box when null) unchanged.
    KvCloseGuardHost(MethodChannel& channel, QWidget* child, QWidget* parent = nullptr);
    ~KvCloseGuardHost() override;

signals:
    // A quit request was agreed: the program ends now.
    void exitAgreed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Pending<MethodResult> _onChannel(const QString& method);
    // True: the application may quit.
    Pending<bool> _onExitRequested();
    void _onSessionEnd(QSessionManager& manager);
    Pending<bool> _askWindow(const QList<CloseReason>& reasons);
    void exitWhenAgreed(const Pending<bool>& decision);

    MethodChannel& _channel;
    CloseDecider346 _decider;
};
