#pragma once

#include "net/mail/mail_game_panels.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <array>

class QLabel;
class QVBoxLayout;

// The "情報" tab of the correspondence board: the head row (黒, the room's label, 白),
// the names and six value rows of both sides. The rows are built again only when their
// shape changes (labels, names, the side to move); each second only the value cells whose
// text or colour changed are touched.
class MailGameInfoPanel : public QWidget {
    Q_OBJECT
public:
    struct View {
        QString centre;
        QString blackName;
        QString whiteName;
        int toMove = 0;  // the side emphasised while the game is played; 0 for none
        QList<mail_game_panels::MailInfoRow> rows;
    };

    explicit MailGameInfoPanel(QWidget* parent = nullptr);

    void showView(const View& view);
    const View& view() const { return _view; }
    // The value cell of a row (by label) and colour 1 or 2; null when there is none.
    QLabel* cell(const QString& label, int colour) const;
    int builds() const { return _builds; }

private:
    void _build();
    void _fill();

    QVBoxLayout* _column;
    View _view;
    bool _built = false;
    QList<std::array<QLabel*, 2>> _cells;
    int _builds = 0;
};

// The "条件" tab: the label and value rows of the game's conditions.
class MailGameCondPanel : public QWidget {
    Q_OBJECT
public:
    explicit MailGameCondPanel(QWidget* parent = nullptr);
    void showRows(const QList<mail_game_panels::MailCondRow>& rows);
    const QList<mail_game_panels::MailCondRow>& rows() const { return _rows; }

private:
    QVBoxLayout* _column;
    QList<mail_game_panels::MailCondRow> _rows;
    bool _built = false;
};
