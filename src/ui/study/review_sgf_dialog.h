#pragma once

#include <QString>

class QWidget;

// The export dialog of the study record (検討の書き出し): the file name, a note on what
// the record holds and the SGF text, selectable; 了解 closes it, コピー puts the text on
// the clipboard, ダウンロード (only when there is a download folder) writes it there under
// a free name. Nothing is reported about the write.
void ktShowKentouSgf(QWidget* context, const QString& name, const QString& text);
