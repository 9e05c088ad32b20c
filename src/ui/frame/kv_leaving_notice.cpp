#include "ui/frame/kv_leaving_notice.h"

#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_navigator.h"

#include <QDir>
#include <QPushButton>
#include <QVBoxLayout>

KvLeavingNotice::KvLeavingNotice(int lost, const QString& folder, QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("コルヴァン 対局"));
    auto* navigator = new KvNavigator;
    navigator->push(new KvPage);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(navigator);
    resize(640, 360);

    auto* dialog = new KvDialogOf<bool>(QStringLiteral("コルヴァン"), KvDialog::Outside::staysOpen);
    dialog->setText(text(lost, folder));
    dialog->setInitialFocus(dialog->addButton(QStringLiteral("了解"), true, KvDialog::Button::filled));
    dialog->open(navigator).onDone(this, [this](const Outcome<std::optional<bool>>&) { close(); });
}

QString KvLeavingNotice::text(int lost, const QString& folder)
{
    return QStringLiteral("設定などの変更のうち%1件を保存できませんでした。次の起動では、これらは変更前のままです。"
                          "保存先のフォルダに書き込めるかをお確かめください：")
               .arg(lost)
           + QDir::toNativeSeparators(folder);
}
