#pragma once

#include <QWidget>

class MailGameScreenState;
class QVBoxLayout;

// The anticipation editor's panel of the correspondence board: closed, the button
// 想定図作成 over the slot chips and the hint; open, the slot chips, the editor's buttons,
// the passes of the line, the counter and the hint. It reads and drives the board's state
// and rebuilds itself only when what it shows changed.
class MailAntPanel : public QWidget {
    Q_OBJECT
public:
    explicit MailAntPanel(MailGameScreenState& state, QWidget* parent = nullptr);

    // Builds the panel anew when the state shows something else.
    void refresh();

private:
    QString _shownKey() const;
    void _build();

    MailGameScreenState& _state;
    QVBoxLayout* _column = nullptr;
    QWidget* _body = nullptr;
    QString _key;
};
