/*
 * Brings the shell's close call, the application's quit event and the end of the session to one
 * yes or no. The shell's call goes straight to the decider, while the other two first try a step
 * back and pass unasked when no reasons are registered. The decider is given _askWindow as its
 * question, which brings the window forward and shows kvAskClose on the navigator. Only an agreed
 * quit ends the program from here; the shell just gets the answer back.
 */
#include "ui/frame/kv_close_guard_host.h"

#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_navigator.h"
#include "util/close/app_close_stub.h"
#include "util/close/close_channel_346.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QSessionManager>
#include <QVBoxLayout>

Pending<bool> kvAskClose(QWidget* context, const QList<CloseReason>& reasons)
{
    auto* dialog = new KvDialogOf<bool>(QStringLiteral("コルヴァンを閉じますか？"), KvDialog::Outside::staysOpen);
    dialog->setText(close_guard_346::closeConfirmBody(reasons));
    QPushButton* keepOpen = dialog->addButton(QStringLiteral("閉じない"), false, KvDialog::Button::filled);
    dialog->addButton(QStringLiteral("閉じる"), true);
    // The keyboard starts on the button that keeps the program open, so a stray Enter closes
    // nothing.
    dialog->setInitialFocus(keepOpen);
    // A dialog that ends without an answer counts as a no.
    return dialog->open(context).map(context, [](const std::optional<bool>& answer) { return answer.value_or(false); });
}

KvCloseGuardHost::KvCloseGuardHost(MethodChannel& channel, QWidget* child, QWidget* parent)
    : QWidget(parent),
      _channel(channel),
      _decider([this](const QList<CloseReason>& reasons) { return _askWindow(reasons); })
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(child ? child : new QWidget(this));

    QCoreApplication::instance()->installEventFilter(this);
    // Direct, because the session manager must be answered before the signal returns; a queued
    // slot would come too late.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this, &KvCloseGuardHost::_onSessionEnd, Qt::DirectConnection);
    _channel.setMethodCallHandler([this](const QString& method, const QVariant&) { return _onChannel(method); });
}

KvCloseGuardHost::~KvCloseGuardHost()
{
    // The handler holds `this`, so it has to go before the host does.
    _channel.setMethodCallHandler({});
    QCoreApplication::instance()->removeEventFilter(this);
}

bool KvCloseGuardHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit)
        return false;
    // The quit is held back in every case and the event swallowed; an agreed decision ends the
    // program later through exitWhenAgreed.
    event->ignore();
    exitWhenAgreed(_onExitRequested());
    return true;
}

void KvCloseGuardHost::exitWhenAgreed(const Pending<bool>& decision)
{
    decision.then(this, [this](bool exit) {
        if (!exit)
            return;
        emit exitAgreed();
        app_close_stub::closeApp();
    });
}

Pending<MethodResult> KvCloseGuardHost::_onChannel(const QString& method)
{
    if (method != close_channel_346::askClose())
        return Pending<MethodResult>::resolved(MethodResult::notImplemented());
    return _decider.decide().map(this, [](bool close) { return MethodResult::success(close); });
}

Pending<bool> KvCloseGuardHost::_onExitRequested()
{
    // A step back that succeeds uses up the request: the answer is no, and no question appears.
    if (CloseBack348::tryBack())
        return Pending<bool>::resolved(false);
    if (CloseGuard::reasons().isEmpty())
        return Pending<bool>::resolved(true);
    return _decider.decide();
}

void KvCloseGuardHost::_onSessionEnd(QSessionManager& manager)
{
    // The system waits for no question: while the answer is not a plain yes, refuse the
    // end of the session and quit later, when the member agrees.
    if (!manager.allowsInteraction())
        return;
    const Pending<bool> decision = _onExitRequested();
    // Null while the question is still open. With no reasons the decision is already a yes, so the
    // session may end at once; an open question, a failure or a no cancels it.
    const Outcome<bool>* now = decision.outcome();
    if (!now || !now->ok() || !now->value()) {
        manager.cancel();
        exitWhenAgreed(decision);
    }
    // Gives back the right to interact that allowsInteraction obtained.
    manager.release();
}

Pending<bool> KvCloseGuardHost::_askWindow(const QList<CloseReason>& reasons)
{
    // Guarded, since the navigator may be gone by the time the shell has answered; with nowhere to
    // ask, closing is allowed.
    QPointer<KvNavigator> navigator = kvNavigatorKey.navigator();
    if (!navigator)
        return Pending<bool>::resolved(true);
    // The window comes to the front first; a shell that does not answer does not stop the question.
    return _channel.invokeMethod(close_channel_346::bringToFront())
        .recover(this, [](const Failure&) { return MethodResult::notImplemented(); })
        .flatMap(this, [navigator, reasons](const MethodResult&) {
            return navigator ? kvAskClose(navigator, reasons) : Pending<bool>::resolved(true);
        });
}
