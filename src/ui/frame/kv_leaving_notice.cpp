#include "ui/frame/kv_leaving_notice.h"

#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_navigator.h"

#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The window's size where the screen has room for it.
constexpr QSize kWindowSize(640, 360);

// A folder as the notice shows it: a long path has no blank to break at, so it may break
// after each separator instead of running out of the card.
QString breakableFolder(const QString& folder)
{
    QString shown = QDir::toNativeSeparators(folder);
    for (const QChar separator : {u'/', u'\\'})
        shown.replace(separator, QString(separator) + QChar(0x200B));
    return shown;
}

}  // namespace

KvLeavingNotice::KvLeavingNotice(int lost, const QString& folder, QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("コルヴァン 対局"));
    auto* navigator = new KvNavigator;
    navigator->push(new KvPage);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(navigator);
    // Nothing else of the program is on the screen to place it by: the middle of the
    // screen's free area, never larger than that area.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        QRect place(QPoint(), kWindowSize.boundedTo(free.size()));
        place.moveCenter(free.center());
        setGeometry(place);
    } else {
        resize(kWindowSize);
    }

    auto* dialog = new KvDialogOf<bool>(QStringLiteral("コルヴァン"), KvDialog::Outside::staysOpen);
    dialog->setText(text(lost, breakableFolder(folder)));
    dialog->setInitialFocus(dialog->addButton(QStringLiteral("了解"), true, KvDialog::Button::filled));
    dialog->open(navigator).onDone(this, [this](const Outcome<std::optional<bool>>&) { close(); });
}

QString KvLeavingNotice::text(int lost, const QString& folder)
{
    const QString lostPart = lost == 1 ? QStringLiteral("設定などの変更のうち1件を保存できませんでした。次の起動では、この1件は変更前のままです。")
                                       : QStringLiteral("設定などの変更のうち%1件を保存できませんでした。次の起動では、これらは変更前のままです。").arg(lost);
    return lostPart + QStringLiteral("保存先のフォルダに書き込めるかをお確かめください：") + QDir::toNativeSeparators(folder);
}
