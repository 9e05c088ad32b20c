#pragma once

#include "net/mail/mail_designate.h"
#include "ui/frame/kv_dialog.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QVBoxLayout;

// The confirmation of one designated game: the board size and the time control of that
// game, changed on a copy of the conditions it opened with. An application answers with
// 確認 or cancels with 取消; the answer to a received designation accepts (受諾) or
// declines (辞退). A click outside does nothing. Every change rebuilds the content in
// place.
class DesignateConfirmDialog : public KvDialogOf<Json> {
public:
    // `saved` is the member's saved conditions of the shown kind, the starting times of a
    // method not yet visited; `context` sizes the body to its window.
    DesignateConfirmDialog(QWidget* context, const Json& conds, const QString& name, const QString& rank,
                           bool incoming, const std::optional<Json>& saved);

    const mail_room_screen::DesignateConfirm& conds() const { return _conds; }

    // One time row: the label and, without a time limit, "00" and the unit; otherwise a
    // selector of the choices with the present value, whose pick rebuilds.
    static QWidget* _desTimeRow(const QString& label, const char* key, const QList<qint64>& choices,
                                mail_room_screen::DesignateConfirm& working, const std::function<void()>& rebuild,
                                const QString& unit, bool minutes = false);

private:
    void rebuild();
    QWidget* methodCheck(const QString& label, const QString& method);

    mail_room_screen::DesignateConfirm _conds;
    QString _name;
    QString _rank;
    QVBoxLayout* _column = nullptr;
    QWidget* _shown = nullptr;
};
