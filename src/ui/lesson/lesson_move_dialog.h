#pragma once

#include "util/json/json.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

// The content of the move dialog (別の指導枠へお振り替えします): the booking, the offered
// targets in a drop-down, what the chosen one costs and whether the time shrinks, and
// what cancelling means. The chosen slot id lives in a holder its flow shares.
class LessonMoveDialog : public QWidget {
    Q_OBJECT
public:
    // `onChosen` is told, at every repaint, whether a target is chosen.
    LessonMoveDialog(Json reservation, QList<Json> targets, bool cancelOffered,
                     std::shared_ptr<std::optional<qint64>> chosen, std::function<void(bool)> onChosen, int width);
    void _paint();

private:
    Json _reservation;
    QList<Json> _targets;
    bool _cancelOffered;
    std::shared_ptr<std::optional<qint64>> _chosen;
    std::function<void(bool)> _onChosen;
    QVBoxLayout* _rows = nullptr;
};

// The bold head of the move and cancel dialogs: the lesson's day and time, "　", the
// teacher.
QString _reserveHead(const Json& reservation);
