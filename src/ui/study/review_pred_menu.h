#pragma once

#include "ui/frame/kv_dialog.h"
#include "ui/study/review_screen_state.h"

#include <QStringList>

class QLabel;
class QToolButton;
class QVBoxLayout;

// The predicate menu: the phrase entries walked folder by folder. The title line shows a
// back arrow below the top and the path; the list shows the sub-folders (with a chevron)
// and then the phrases of the current folder. A phrase closes it with the path.
class ReviewPredMenu : public KvDialogOf<KtPredChoice> {
public:
    static constexpr QSize kListSize{340, 380};

    explicit ReviewPredMenu(QList<Json> entries);

    // Steps into a sub-folder, or back out of the last one.
    void enter(const QString& folder);
    void back();
    const QStringList& path() const { return _path; }

private:
    void _show();

    QList<Json> _entries;
    QStringList _path;
    QToolButton* _back;
    QLabel* _where;
    QVBoxLayout* _rows;
};

// The agree or disagree menu: a dialog of the first of `levels`' option lists, titled
// `title`. An option of any list but the last opens the next level, titled by it, over
// this one, which stays open beneath: the phrase chosen on the last level closes each
// level in turn, top down; a level dismissed leaves the one below it open. Answers the
// last level's phrase, or none when the first level is dismissed.
Pending<std::optional<QString>> ktOpenStanceMenu(QWidget* context, const QString& title, const QList<QStringList>& levels);
