#pragma once

#include "localservice/ai_api.h"
#include "localservice/ai_book.h"
#include "localservice/app_texts_api.h"
#include "localservice/card_page.h"
#include "localservice/community_api.h"
#include "localservice/fault_script.h"
#include "localservice/game_side.h"
#include "localservice/http_side.h"
#include "localservice/lesson_api.h"
#include "localservice/lobby_side.h"
#include "localservice/mail_api.h"
#include "localservice/mail_games.h"
#include "localservice/mail_inbox.h"
#include "localservice/mail_matching.h"
#include "localservice/mail_queue.h"
#include "localservice/mail_refs.h"
#include "localservice/member_book.h"
#include "localservice/mobile_api.h"
#include "localservice/relay_desk.h"
#include "localservice/resident_games.h"
#include "localservice/seat_desk.h"
#include "localservice/study_side.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <optional>

// The service's servers with canned answers, state in memory, for running the client on
// one machine and for integration tests. One side per API; tests script faults and read
// what was received through faults().
class LocalService : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kGeneralPort = 5055;
    static constexpr quint16 kMailPort = 5056;
    static constexpr quint16 kGamePort = 8765;
    static constexpr quint16 kLobbyPort = 8766;
    static constexpr quint16 kStudyPort = 8767;

    explicit LocalService(QObject* parent = nullptr);

    // Port 0 picks free ports (tests). The study rooms are always on the game port's path
    // "/kentou", and on a port of their own when one is given. False when a side could not
    // listen.
    bool listen(const QHostAddress& address, quint16 generalPort, quint16 mailPort, quint16 gamePort = 0,
                quint16 lobbyPort = 0, std::optional<quint16> studyPort = std::nullopt);

    // "http://host:port" of the general API (also the community API) and of the
    // correspondence API.
    QString generalBase() const { return _general.baseUrl(); }
    QString mailBase() const { return _mail.baseUrl(); }
    // "ws://host:port/game" of the game server and "ws://host:port/lobby" of the lobby.
    QString gameUrl() const { return _game.url(); }
    QString lobbyUrl() const { return _lobby.url(); }
    // "ws://host:port/kentou" of the study rooms' own port; empty without one.
    QString studyUrl() const { return _study.url(); }

    // Game ids of this run begin above `base`: games the lobby pairs, games made for
    // members, the residents' games and correspondence games. The service started by hand sets a base from its
    // start time, so that a member's client, which remembers the games it saved, never
    // meets an id of an earlier run; tests keep 0.
    void setGameIdBase(qint64 base);

    FaultScript& faults() { return _faults; }
    // Whether an HTTP answer is still being handed to the system (see HttpSide::writing).
    bool writing() const { return _general.writing() || _mail.writing(); }
    MemberBook& members() { return _members; }
    GameSide& games() { return _game; }
    const CommunityApi& community() const { return _community; }
    LobbySide& lobby() { return _lobby; }
    MailInbox& mailInbox() { return _mailInbox; }
    MailGames& mailGames() { return _mailGames; }
    MailQueue& mailQueue() { return _mailQueue; }
    MailRefs& mailRefs() { return _mailRefs; }
    MailApi& mailApi() { return _mailApi; }
    LessonApi& lessons() { return _lessons; }
    AiApi& ai() { return _ai; }
    // The AI analyses of every game, over HTTP and in the study rooms.
    AiBook& aiBook() { return _aiBook; }
    // A member who seeks alone meets the service's own player, who takes white.
    void offerScriptedOpponent(bool on);
    SeatDesk& seats() { return _seats; }
    // Relay games that a member records.
    RelayDesk& relays() { return _relays; }
    StudySide& studies() { return _study; }
    // The residents' games as the game side serves and plays them.
    ResidentGames& residentGames() { return _residentGames; }

private:
    FaultScript _faults;
    MemberBook _members;
    HttpSide _general;
    HttpSide _mail;
    MobileApi _mobile;
    CommunityApi _community;
    MailApi _mailApi;
    MailGames _mailGames;
    MailInbox _mailInbox;
    MailQueue _mailQueue;
    MailMatching _mailMatching;
    MailRefs _mailRefs;
    LessonApi _lessons;
    AiBook _aiBook;
    AiApi _ai;
    AppTextsApi _appTexts;
    LobbySide _lobby;
    CardPage _cardPage;
    GameSide _game;
    SeatDesk _seats;
    RelayDesk _relays;
    StudySide _study;
    ResidentGames _residentGames;
};
