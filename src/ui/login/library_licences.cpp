/*
 * Shows the licence texts of the linked libraries from files built into the program's resources.
 * libraries() reads all the texts at once into records; the constructor lists them and shows the
 * text that belongs to the chosen row.
 */
#include "ui/login/library_licences.h"

#include "messages/korvane_messages.h"
#include "ui/frame/kv_app_bar.h"

#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

QString licencePackagedText(const QString& package)
{
    // The package name is also the file name: "qt6-base-dev" is read from
    // ":/licences/qt6-base-dev.txt". If that cannot be opened, the library stays in the list with
    // an empty text.
    QFile file(QStringLiteral(":/licences/") + package + QStringLiteral(".txt"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

}  // namespace

QList<KvLibraryLicence> KvLibraryLicencesScreen::libraries()
{
    // Kept in step with the resource list in this folder's CMakeLists.txt.
    const QList<std::pair<QString, QString>> linked{
        {QStringLiteral("Qt 6 (Core, Gui, Widgets, Network)"), QStringLiteral("qt6-base-dev")},
        {QStringLiteral("Qt WebSockets"), QStringLiteral("qt6-websockets-dev")},
        {QStringLiteral("Qt Multimedia"), QStringLiteral("qt6-multimedia-dev")},
        {QStringLiteral("QtKeychain"), QStringLiteral("qtkeychain-qt6-dev")},
        {QStringLiteral("JSON for Modern C++ (nlohmann/json)"), QStringLiteral("nlohmann-json3-dev")},
    };
    QList<KvLibraryLicence> libraries;
    for (const auto& [name, package] : linked)
        libraries.append({name, package, licencePackagedText(package)});
    return libraries;
}

KvLibraryLicencesScreen::KvLibraryLicencesScreen(QWidget* parent) : KvPage(parent)
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto* bar = new KvAppBar(korvane_messages::kvTitle(QStringLiteral("部品の権利表示")), this);
    bar->addBackArrow();
    page->addWidget(bar);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(12);
    _list = new QListWidget(this);
    _list->setMaximumWidth(300);
    _text = new QPlainTextEdit(this);
    _text->setReadOnly(true);
    _text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    body->addWidget(_list, 1);
    body->addWidget(_text, 3);
    page->addLayout(body, 1);

    const QList<KvLibraryLicence> libraries = KvLibraryLicencesScreen::libraries();
    for (const KvLibraryLicence& library : libraries)
        _list->addItem(library.name + QStringLiteral("\n") + library.package);
    // The handler keeps its own copy of the records, since the local list ends with the
    // constructor. The row indexes both lists, so they must keep the same order; row -1, no
    // selection, clears the text.
    connect(_list, &QListWidget::currentRowChanged, this, [this, libraries](int row) {
        _text->setPlainText(row >= 0 && row < libraries.size() ? libraries[row].text : QString());
    });
    // Selecting after the connect lets the signal fill in the first library's text.
    _list->setCurrentRow(0);
}
