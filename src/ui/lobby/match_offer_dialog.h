#pragma once

#include "net/lobby/match_offer.h"
#include "ui/frame/kv_dialog.h"
#include "ui/lobby/room_lobby_state.h"
#include "util/async/clock.h"
#include "util/json/json.h"

#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>

class LobbyClient;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The confirmation of a game the server proposes: a countdown, the opponent, the member's
// colour and the conditions, which both players may adjust within the limits the offer
// sends; "確認" confirms, "取消" (or the end of the countdown) declines, "休憩" declines
// and rests. A tap outside does nothing. The member's confirmation holds the countdown
// until the server resets it. Choices go to the server at once and show at once; the
// server's updates then bring the agreed conditions.
class MatchOfferDialog : public KvDialogOf<OfferEnd> {
    Q_OBJECT
public:
    // `roomRated`: the current room is rated, which hides the opponent and forbids a rest.
    MatchOfferDialog(const MatchOffer& offer, LobbyClient* link, bool roomRated);
    ~MatchOfferDialog() override;

    // Closes with `end` once; later calls do nothing. `onClosing` runs first.
    void closeWith(OfferEnd end);
    std::function<void()> onClosing;

    const MatchOffer& offer() const { return _offer; }
    const Json& conds() const { return _conds; }
    qint64 secondsLeft() const { return _seconds; }
    qint64 extensionsLeft() const { return _extensions; }
    bool opponentConfirmed() const { return _opponentConfirmed; }
    bool confirmedByMe() const { return _confirmedByMe; }
    bool closed() const { return _closed; }

    // The parts, for a look at what the member sees.
    QLabel* secondsBox() const { return _secondsBox; }
    QPushButton* extendButton() const { return _extend; }
    QPushButton* confirmButton() const { return _confirm; }
    QPushButton* restButton() const { return _rest; }
    // The drop-down of a row by its label ("持ち時間", "置石", "コミ", "置き石数の減少" …);
    // null when the row is not shown.
    QComboBox* rowChoice(const QString& label) const;
    QCheckBox* handiDownBox() const { return _handiDownBox; }
    // The texts shown above the rows, top to bottom.
    QStringList lines() const;

private:
    void _tick();
    void _onUpdate(const OfferUpdate& update);
    void _onConfirmed(qint64 oid);
    void _onExtended(const OfferExtended& extended);
    void _redraw();
    void _rebuildRows();
    void _adjust(const char* key, const Json& value);
    // A row of a label 76 wide, a drop-down of (text, value) entries showing `current`,
    // and the unit; `chosen` gets a value other than `current`.
    QWidget* _choiceRow(const QString& label, const QList<std::pair<QString, QVariant>>& items, const QVariant& current,
                        bool enabled, const QString& unit, std::function<void(const QVariant&)> chosen);
    QWidget* _adjRow(const QString& label, const char* key, const QList<qint64>& choices, const QString& unit,
                     bool fixed, bool minute);
    QWidget* _handiStoneRow();
    QWidget* _handiKomiRow();
    QWidget* _handiDownRow();
    bool _handicapAdjustable() const;

    const MatchOffer _offer;
    QPointer<LobbyClient> _link;
    Json _conds;
    bool _infoHidden = false;
    bool _opponentConfirmed = false;
    qint64 _seconds = 15;
    qint64 _extensions = 0;
    bool _confirmedByMe = false;
    bool _closed = false;
    Timer _ticker;
    std::string _rowsFrom;  // the conditions the rows show

    QLabel* _secondsBox = nullptr;
    QPushButton* _extend = nullptr;
    QLabel* _sizeText = nullptr;
    QLabel* _theyConfirmed = nullptr;
    QLabel* _iConfirmed = nullptr;
    QWidget* _rows = nullptr;
    QVBoxLayout* _rowsHolder = nullptr;
    QCheckBox* _handiDownBox = nullptr;
    QPushButton* _confirm = nullptr;
    QPushButton* _rest = nullptr;
    QWidget* _content = nullptr;
};
