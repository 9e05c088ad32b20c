#pragma once

#include <QWidget>

#include <optional>

class AiBoardScreenState;

// The end of the AI board's status box, for the open answer whichever tab is shown: the
// balance graph, on which a tap goes to a position, and for type "A" the table of the
// average loss per move by phase and side. rebuild() makes both afresh from the state.
class AiAnswerBlocks : public QWidget {
    Q_OBJECT
public:
    explicit AiAnswerBlocks(AiBoardScreenState& state, QWidget* parent = nullptr);

    void rebuild();

    // A value of the table: "2.3目", none "－".
    static QString avgText(std::optional<double> value);
    // The graph's painted area, none while no answer is open.
    QWidget* graphArea() const { return _area; }

private:
    QWidget* _graph();
    QWidget* _avgTable();

    AiBoardScreenState& _state;
    QWidget* _body = nullptr;
    QWidget* _area = nullptr;
};
