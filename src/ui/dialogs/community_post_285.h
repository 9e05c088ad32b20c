#pragma once

#include <QString>
#include <QUrl>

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

// The address of a new post: the site's path resolved on the API address. Only a path
// that begins with a single "/" is taken, so an answer cannot send the member to another
// host ("//other.example/x", "https://…", "@other.example/x" give none).
std::optional<QUrl> communityPostUrl(const QString& apiBase, const QString& path);

}  // namespace community_post_285
