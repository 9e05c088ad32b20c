#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QWidget;

// The game room's 保存 (棋譜の保存（SGF FF[4]）): the files of the game listed by name, the
// game record's SGF shown, and 了解, コピー and, when the download folder is known, a
// download button. A record already saved once (`key` in the saved-records registry)
// shows 保存済み; one press arms it and the next downloads another set. The key is
// remembered once the game record's own file is written, never before.
namespace kifu_save_dialog {

// `files`: (base name, SGF text), the game record first. Nothing shows when `context`
// has left its page.
void showKifuSave(QWidget* context, const QList<QPair<QString, QString>>& files, const QString& key);

}  // namespace kifu_save_dialog
