#pragma once

#include <QWidget>

class AiBoardScreenState;

// The body of the AI board's selected tab: start, list, candidates, questions or saved
// jobs. It holds nothing of its own: rebuild() makes it afresh from the state, and every
// control works through the state's operations.
class AiBoardTabs : public QWidget {
    Q_OBJECT
public:
    AiBoardTabs(AiBoardScreenState& state, QWidget* parent = nullptr);

    void rebuild();

    // The grey line of the list, candidate and question tabs while no answer is open.
    static const QString& noAnswerText();

private:
    QWidget* _startTab();
    QWidget* _listTab();
    QWidget* _candsTab();
    QWidget* _qAnswerBody();
    QWidget* _questionTab();
    QWidget* _savedTab();

    AiBoardScreenState& _state;
    QWidget* _body = nullptr;
};
