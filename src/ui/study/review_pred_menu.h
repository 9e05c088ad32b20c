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

// One level of the agree or disagree menu: its options as rows, with a chevron on those
// that open a further level.
Pending<std::optional<QString>> ktOpenStancePick(QWidget* context, const QString& title, const QStringList& options,
                                                 bool chevrons);
