#pragma once

#include <QWidget>

class QAbstractButton;
class ReviewScreenState;

// The diagram page's delete-and-restore box (`_delRestoreTools`): the four category
// toggles and the buttons that take the newest edits of that category back (yellow) or
// bring the taken ones back (slate).
class ReviewDelRestoreBox : public QWidget {
    Q_OBJECT
public:
    explicit ReviewDelRestoreBox(ReviewScreenState& state, QWidget* parent = nullptr);

    void render();

private:
    ReviewScreenState& _state;
    QList<QAbstractButton*> _toggles;
};
