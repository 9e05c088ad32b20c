#pragma once

#include "net/api/api_user.h"
#include "ui/frame/kv_page.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class ApiClient;
class ChatPanel;
class LobbyAccount;
class LobbyAppBar;
class LobbyBanners;
class LobbyBasicInfoCard;
class LobbyCommands;
class LobbyInfoBar;
class LobbyLeave;
class LobbyLessonRoom;
class LobbyListPanel;
class LobbyMatches;
class LobbyObserve;
class LobbyOffers;
class LobbyRoomMoves;
class LobbySlots;
class LobbyStatsCard;
class LobbySubRow;
class LobbySubScreen;
class LobbyToolBar;
class TelopBar;
class QFrame;
class QResizeEvent;
struct ChatEvent;
struct LobbyPlayer;
struct LobbySelfInfo;
struct OngoingGame;
struct RoomLobbyState;
struct RoomMessage;

// What the login flow hands to the room lobby, in the lobby's order.
struct RoomLobbyArgs {
    ApiClient* api = nullptr;  // the login's client, its bearer token set; the page takes it over
    ApiUser user;
    QString room;  // one of the seven real-time rooms
    QString lobbyUrl;
    QString gameUrl;
    QString memberType;  // for example "regular"
    QString wsToken;     // never empty
    QString nickname;
    QString loginName;  // as typed
    QString password;   // as typed; in memory only
    bool mustChangePassword = false;
    QString mailUrl;  // the correspondence API's base; the build's when empty
};

// The room lobby: the page that takes the login page's place when the member enters a
// real-time room. It owns one lobby link for its whole life, shows the room's roster and
// games with the member's standing around them, and keeps them fresh: at its start it
// announces the member, sends the match conditions and asks for the roster and the games,
// then asks again every 10 s while no played board is open. Everything it shows follows
// its state (RoomLobbyState); the link's events change the state and the screen redraws
// the parts a change touches. Closing the page ends the polls, the subscriptions and the
// link. The body stacks vertically below a width of 740.
class RoomLobbyScreen : public KvPage {
    Q_OBJECT
public:
    explicit RoomLobbyScreen(RoomLobbyArgs args);
    ~RoomLobbyScreen() override;

    const RoomLobbyArgs& args() const { return _args; }
    const RoomLobbyState& state() const { return *_st; }

    // The member's uid in the lobby: the link's, else "u" and the member id.
    QString myUid() const;
    // The current room's id in the catalogue; none for a name it lacks.
    std::optional<int> roomId() const;
    // A member of the children's kinds: "kids" or "porume_member".
    bool isKids() const;
    // The nickname when there is one, else the login's name.
    QString myName() const;
    // The password of the correspondence login and of the next change: the one changed
    // in this lobby, else the login's.
    QString loginPwNow() const;
    // The general API's and the correspondence API's bases.
    QString apiBase() const;
    QString mailBase() const;

    // The playing host opened or closed; both polls idle while it is open.
    void setBoardsOpen(bool open);

    // The offers, the playing boards and the matches of the lobby.
    LobbyOffers& offers() const { return *_offers; }
    LobbySlots& boardSlots() const { return *_boardSlots; }
    LobbyMatches& matches() const { return *_matches; }
    LobbyObserve& observe() const { return *_observe; }
    LobbyLessonRoom& lessonRoom() const { return *_lesson; }

    // The screen's parts.
    LobbyAppBar* appBar() const { return _appBar; }
    LobbyBasicInfoCard* basicInfoCard() const { return _basicInfo; }
    LobbyStatsCard* statsCard() const { return _stats; }
    QWidget* reconnectBanner() const { return _reconnectBanner; }
    LobbyBanners* banners() const { return _banners; }
    LobbyListPanel* rosterPanel() const { return _roster; }
    LobbySubRow* subRow() const { return _subRow; }
    LobbySubScreen* subScreen() const { return _subScreen; }
    LobbyListPanel* gamesPanel() const { return _gamesPanel; }
    TelopBar* telop() const { return _telop; }
    LobbyToolBar* toolBar() const { return _toolBar; }
    ChatPanel* chatArea() const { return _chat; }
    LobbyInfoBar* infoBar() const { return _infoBar; }
    // The body as laid out now (wide or vertical).
    QWidget* body() const { return _body; }

    // The commands of the lobby's edges.
    LobbyRoomMoves* roomMoves() const { return _moves; }
    LobbyAccount* account() const { return _account; }
    LobbyLeave* leave() const { return _leave; }
    LobbyCommands* commands() const { return _commands; }

protected:
    void onStart() override;
    void onClose() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class LobbyAccount;
    friend class LobbyCommands;
    friend class LobbyLeave;
    friend class LobbyLessonRoom;
    friend class LobbyMatches;
    friend class LobbyObserve;
    friend class LobbyOffers;
    friend class LobbyRoomMoves;
    friend class LobbySlots;

    void _subscribe();
    void _connect();
    void _onStatus(const QString& status);
    void _onSeekRooms(const QList<qint64>& rooms);
    void _onSelfInfo(const LobbySelfInfo& info);
    void _onMovedRoom(qint64 room);
    void _onSeatReady();
    void _onLessonSeatReady();
    void _onTelop(const QString& text);
    void _onRoomMessage(const RoomMessage& message);
    void _onPlayers(const QList<LobbyPlayer>& players);
    void _onGames(const QList<OngoingGame>& games);
    void _onChat(const ChatEvent& event);
    void _onLessonNotice(const QString& text);
    void _onError(const QString& text);
    void _onConnection(const QString& state);
    void _autoSizePriority();
    void _poll();
    void _requestRoom();
    // A passing notice of 2 s, while the screen is shown.
    void _snack(const QString& text);
    // The member's wins, losses and draws from the standings.
    void _loadRecord();
    void _toggleGameSel(qint64 id);
    void _toggleMember(const QString& uid);
    void _clearDesignation();
    // The chat panel's arguments of this update, and the chat events of this room.
    void _showChat();
    void _chatIncoming(const ChatEvent& event);

    void _buildParts();
    void _arrange();
    void _applyRoom();
    void _showRoster();
    void _showGames();
    void _showInfoBar();
    void _showStanding();
    void _showToolBar();
    void _showSubRow();
    void _showTelop();
    void _showBanners();
    void _flipChat();
    void _flipSub();

    // What the rows of the two lists were made from, so that an update makes only the
    // rows whose record or look changed.
    struct Shown;

    RoomLobbyArgs _args;
    std::unique_ptr<RoomLobbyState> _st;
    std::unique_ptr<Shown> _shown;
    // The layout in use: vertical, and for the professional rooms.
    std::optional<std::pair<bool, bool>> _arranged;

    LobbyAppBar* _appBar = nullptr;
    QWidget* _bodyHost = nullptr;
    QWidget* _body = nullptr;
    LobbyBasicInfoCard* _basicInfo = nullptr;
    LobbyStatsCard* _stats = nullptr;
    QWidget* _reconnectBanner = nullptr;
    LobbyBanners* _banners = nullptr;
    LobbyListPanel* _roster = nullptr;
    LobbySubRow* _subRow = nullptr;
    LobbySubScreen* _subScreen = nullptr;
    LobbyListPanel* _gamesPanel = nullptr;
    TelopBar* _telop = nullptr;
    LobbyToolBar* _toolBar = nullptr;
    ChatPanel* _chat = nullptr;
    LobbyInfoBar* _infoBar = nullptr;

    LobbyOffers* _offers = nullptr;
    LobbySlots* _boardSlots = nullptr;
    LobbyMatches* _matches = nullptr;
    LobbyObserve* _observe = nullptr;
    LobbyLessonRoom* _lesson = nullptr;
    LobbyRoomMoves* _moves = nullptr;
    LobbyAccount* _account = nullptr;
    LobbyLeave* _leave = nullptr;
    LobbyCommands* _commands = nullptr;
};
