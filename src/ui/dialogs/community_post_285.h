#pragma once

#include "net/community/kv_community_client.h"
#include "ui/frame/kv_dialog.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QWidget;

// Posting a board position to a board of the service's community web site, from the
// replay and study screens.
namespace community_post_285 {

// Asks the community API which boards the member may post to, lets the member pick one
// and edit the title, adds an optional comment, posts `kifu`, and tells the outcome in a
// passing notice, with a way to the new post when the site names one. Every failure is
// one passing notice; nothing is retried. Nothing happens on a screen that has closed.
void showCommunityPositionPost(QWidget* context, const QString& title, const QString& kifu,
                               const std::optional<QString>& apiBase, const std::optional<QString>& token);

// What the member leaves in the post dialog: the chosen board's key, the title and the
// note, both trimmed.
struct PostAnswer {
    QString board;
    QString title;
    QString note;
};

// The post dialog (answers true for 確認): the board (its name alone for one board, else a
// drop-down starting at the first), the title field of at most 25 characters preset with
// `title`, the optional note, and `preview` in small grey type when not empty. `answer`
// follows the fields as they change.
KvDialogOf<bool>* postDialog(const QList<KvCommunityBoard>& boards, const QString& title, const QString& preview,
                             const std::shared_ptr<PostAnswer>& answer);

// The outcome of a post as a passing notice: a refusal for `failMs`; a success for 8 s,
// or, when the answer names a safe path of the site, until closed with the action
// "コミュニティで見る" that opens it.
void showPostResult(QWidget* context, const KvCommunityPostResult& result, const QString& apiBase, qint64 failMs);

// The address of a new post: the site's path resolved on the API address. Only a path
// that begins with a single "/" is taken, so an answer cannot send the member to another
// host ("//other.example/x", "https://…", "@other.example/x" give none).
std::optional<QUrl> communityPostUrl(const QString& apiBase, const QString& path);

}  // namespace community_post_285
