#pragma once

#include "ui/frame/kv_page.h"

#include <QList>
#include <QString>

class QListWidget;
class QPlainTextEdit;

// One library the program links, with its licence text as the system's package ships it
// (taken when the program is built).
struct KvLibraryLicence {
    QString name;
    QString package;
    QString text;
};

// The page of the licences of every library in the program: the libraries in a list, the
// chosen one's licence text beside it.
class KvLibraryLicencesScreen : public KvPage {
    Q_OBJECT
public:
    explicit KvLibraryLicencesScreen(QWidget* parent = nullptr);

    static QList<KvLibraryLicence> libraries();

    QListWidget* list() const { return _list; }
    QPlainTextEdit* text() const { return _text; }

private:
    QListWidget* _list;
    QPlainTextEdit* _text;
};
