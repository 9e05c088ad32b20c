#pragma once

#include "net/game/game_slot.h"
#include "ui/game/multi_board_control.h"
#include "ui/frame/kv_page.h"
#include "util/async/pending.h"
#include "util/json/json_fwd.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class GameSession;
class KvRevision;
class QGridLayout;
struct GameState;

// What the lobby hands the host of the boards the member plays, in the host's order.
struct MultiGameArgs {
    QString gameUrl;
    const QList<std::shared_ptr<GameSlot>>* gameSlots = nullptr;  // the lobby's live list; never changed here
    KvRevision* rev = nullptr;  // raised by the lobby after every change of the list
    bool kids = false;
    QString room;
    QString memberType;
    QString myName;
    bool multiRoom = false;  // several games may be played at once in the lobby's room
    std::function<void(const std::optional<QString>&)> onActivity;
    std::function<void(const std::shared_ptr<GameSlot>&)> onRelease;  // the member leaves one board
    QString token;
    QString apiBase;
    std::function<Pending<std::optional<Json>>(const QString& gameId)> onLessonExtend;
};

// What the lobby hands the host of the games the member watches, in the host's order.
struct MultiObserveArgs {
    QString gameUrl;
    const QList<GameSession*>* sessions = nullptr;  // the lobby's live list of watched games
    KvRevision* rev = nullptr;
    std::optional<QString> firstGameId;   // the board shown first
    std::optional<QString> reviewGameId;  // the board that opens its study at once
    std::function<void(GameSession*)> onClose;         // stop watching one game
    std::function<void(const QString&)> onCurrent;     // told the game id of the board shown
    bool kids = false;
    QString room;
    // The room each watched game was listed in: a game keeps its own room while the lobby
    // moves on to another. Null, or an empty answer: `room`.
    std::function<QString(const GameSession*)> roomOf;
    QString memberType;
    QString myName;
    std::function<void(const std::optional<QString>&)> onActivity;
    QString token;
    QString apiBase;
};

// A page that holds several game boards of one kind and shows one at a time, or, on a wide
// window for members who may, up to four side by side in a grid of two columns. The
// lists of games belong to the lobby, which raises a change counter after every change;
// the host reads the list again then. A board switch that the host decides by itself
// while the pointer is pressed on a board waits until it is released, so no other board
// moves under a pressed pointer. The host's boards are the screens it builds, each under
// the key of its game; only the board shown holds a screen in the single view.
class MultiBoardHost : public KvPageOf<std::monostate> {
    Q_OBJECT
public:
    ~MultiBoardHost() override;

    int index() const { return _index; }
    bool spread() const { return _spread; }
    // Whether the spread view is what shows now (the flag, and a window that allows it).
    bool spreadShown() const;
    // The board screens shown now, in grid order (empty cells left out).
    QList<QWidget*> shownBoards() const;
    // The key of each board shown, in grid order.
    QStringList shownKeys() const;
    // The member's pointer is pressed on a board.
    bool pointerHeld() const { return _pressed; }

    // The member's commands: the previous (-1) or next (+1) board, and the spread view.
    void step(int delta);
    void toggleSpread();

protected:
    MultiBoardHost(QString memberType, QString keyPrefix);

    void onStart() override;
    void onClose() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The boards of the host, from the lobby's live list.
    virtual int boardCount() const = 0;
    virtual QString gameIdAt(int index) const = 0;
    // A board screen for the board at `index`.
    struct BoardPlace {
        int index = 0;
        bool compact = false;
        bool withControl = false;  // two boards or more
        QString label;             // "2/3"
        bool spread = false;
    };
    virtual QWidget* makeBoard(const BoardPlace& place) = 0;
    // Ends a board screen that is no longer shown.
    virtual void endBoard(QWidget* board) = 0;
    // After a step or a toggle of the member.
    virtual void onMemberMoved() {}
    // After every build.
    virtual void onBuilt() {}
    // A switch that waited for the pointer's release; by default it goes to `target`.
    virtual void releaseHeld(int target);

    // Shows the boards as the index and the spread flag say.
    void rebuild();
    // Shows the board at `index` now, or when the pointer is released.
    void switchTo(int index);
    void setIndex(int index) { _index = index; }
    void setSpread(bool spread) { _spread = spread; }
    // Closes the host's own page.
    void closeHost();
    // The switcher handed to a board of two or more.
    MultiBoardControl controlFor(const BoardPlace& place);
    // Ends a board screen now and deletes it once its own handlers are over.
    static void endBoardScreen(QWidget* board);
    const QString& memberType() const { return _memberType; }

private:
    QString _cacheKey(const BoardPlace& place) const;

    const QString _memberType;
    const QString _keyPrefix;
    int _index = 0;
    bool _spread = false;
    bool _pressed = false;
    std::optional<int> _held;
    bool _rebuildHeld = false;
    std::optional<bool> _spreadWasShown;
    QHash<QString, QPointer<QWidget>> _boards;  // by the board's key and place
    QStringList _shownKeys;
    QWidget* _stage = nullptr;
};

// The host of the games the member plays (the lobby's board slots). It turns by itself
// to the board where it is the member's turn with the least time left, unless the board
// shown waits for the member's move; a new board becomes the board shown; the host closes
// when the last board is gone.
class MultiGameScreen : public MultiBoardHost {
    Q_OBJECT
public:
    explicit MultiGameScreen(MultiGameArgs args);
    ~MultiGameScreen() override;

    const MultiGameArgs& args() const { return _args; }
    int lastCount() const { return _lastCount; }

protected:
    void onStart() override;
    void onClose() override;
    int boardCount() const override;
    QString gameIdAt(int index) const override;
    QWidget* makeBoard(const BoardPlace& place) override;
    void endBoard(QWidget* board) override;
    void releaseHeld(int target) override;

private:
    void _onRev();
    void _resubscribe();
    void _onBoardState();
    bool _isMyTurn(const GameSession& session) const;
    static qint64 _remainSec(const GameSession& session);
    bool _lobbyBtnFor(const GameSession& session) const;

    MultiGameArgs _args;
    QPointer<KvRevision> _rev;
    int _lastCount = 0;
    QList<QMetaObject::Connection> _subs;
    QMetaObject::Connection _revSub;
};

// The host of the games the member watches. It turns by itself to a board where a move
// was played or the game just finished, except for the first 10 s of a host opened for a
// study; it tells the lobby which board it shows, and closes when the last board is gone.
class MultiObserveScreen : public MultiBoardHost {
    Q_OBJECT
public:
    explicit MultiObserveScreen(MultiObserveArgs args);
    ~MultiObserveScreen() override;

    const MultiObserveArgs& args() const { return _args; }
    std::optional<QString> reviewGid() const { return _reviewGid; }

protected:
    void onStart() override;
    void onClose() override;
    int boardCount() const override;
    QString gameIdAt(int index) const override;
    QWidget* makeBoard(const BoardPlace& place) override;
    void endBoard(QWidget* board) override;
    void onMemberMoved() override;
    void onBuilt() override;

private:
    const QList<GameSession*>& _sessions() const;
    void _watchAll();
    void _onBoardState(GameSession* session, const GameState& state);
    void _onRev349();
    void _leaveBoard(int index);

    MultiObserveArgs _args;
    QPointer<KvRevision> _rev;
    QHash<GameSession*, QMetaObject::Connection> _subs;
    QHash<QString, int> _lastMoveNo;
    QHash<QString, QString> _lastStatus;
    std::optional<QString> _reviewGid;
    std::optional<qint64> _openedAt;
    bool _closing = false;
    QMetaObject::Connection _revSub;
};
