#pragma once

#include "engine/board_point.h"
#include "net/game/recorder_state.h"
#include "ui/frame/kv_page.h"
#include "util/game/game_view_rules.h"
#include "util/json/json_fwd.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <variant>

class GameRoomBoard;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class RecorderRoom;
class RecorderSideRows;

// The board on which the appointed recorder of a live game at a venue enters it for the
// service. The page owns its RecorderRoom (the link and the state) and draws what the
// room derives: the board, and beside it (or, in a window narrower than 740, under it)
// the panel with the event title, the move number and status, both sides' clocks, the
// message box, the controls and the way back to the lobby. It draws once for a burst of
// events (the room asks once); each part changes only where what it shows changed, in
// place where it can (the side rows, the message lines, the buttons' labels and enabled
// states), and is made anew only when its shape changed; the clocks redraw once per
// changed second. It pops without a value: its result tells the lobby only that it closed.
class RecorderScreen : public KvPageOf<std::monostate> {
    Q_OBJECT
public:
    RecorderScreen(const QString& gameUrl, const QString& gameId, const QString& token, std::optional<int> roomId,
                   std::optional<QString> fallbackTitle);
    ~RecorderScreen() override;

    RecorderRoom& room() const { return *_room; }
    GameRoomBoard* boardArea() const { return _board; }
    QString titleText() const;
    bool verticalBody() const { return _vertical; }
    // What the parts show now.
    QList<game_view_parts::GvMsgLine> messageLines() const { return _shownLines; }
    const recorder_screen::RecControls& controls() const { return _shownControls; }
    // How many times the panel's message box or controls were made anew (a clock tick
    // with unchanged seconds makes none, nor a change of buttons' labels or states).
    int rebuilds() const { return _rebuilds; }

protected:
    void onStart() override;
    void onClose() override;
    // Only 対局室へ戻る closes the page.
    bool allowsBack() const override { return false; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _refresh();
    void _arrange();
    void _onControl(recorder_screen::RecControl control);
    // `redo`: the pending result map to start from, or null.
    void _finishDialog(const Json* redo);
    void _unpause();
    void _confirmFinal();

    std::unique_ptr<RecorderRoom> _room;
    QWidget* _body = nullptr;
    GameRoomBoard* _board = nullptr;
    QWidget* _panel = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _column = nullptr;  // what the scroll area holds: the panel, under the board when vertical
    QVBoxLayout* _columnLayout = nullptr;
    QLabel* _title = nullptr;
    QWidget* _strip = nullptr;
    std::array<QLabel*, 2> _badges{};  // the move number on black's face and on white's
    QLabel* _status = nullptr;
    RecorderSideRows* _sides = nullptr;
    QWidget* _messageSlot = nullptr;
    QWidget* _messageBox = nullptr;
    QWidget* _controlsSlot = nullptr;
    QPointer<QWidget> _controlsPart;  // what the slot holds
    QPushButton* _leave = nullptr;

    std::optional<bool> _arranged;
    bool _vertical = false;
    int _rebuilds = 0;
    std::optional<Pt> _pressPoint;  // under the pointer since its press
    QList<game_view_parts::GvMsgLine> _shownLines;
    recorder_screen::RecControls _shownControls;
    bool _controlsShown = false;
};
