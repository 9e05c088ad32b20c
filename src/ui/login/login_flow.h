#pragma once

#include "net/api/api_user.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class ApiClient;
class LoginScreen;
struct Failure;

// The road from "入室" to a room: the login at the general API, the start of the visit's
// re-login state, the remembered credentials, the update gate, the rank declaration, the
// choice of the room and the entry into it (the room lobby in place of the login page, or
// the mail room above it). One flow runs at a time; it reads and sets the login page's
// state, and after every wait it ends without touching the page once the page is gone.
class LoginFlow : public QObject {
public:
    // Starts a flow on the page (the page's "入室").
    static void run(LoginScreen* screen);

private:
    explicit LoginFlow(LoginScreen* screen);

    bool shown() const;
    void start();
    void loggedIn(const ApiUser& user);
    void passGate();
    void declareRank();
    void chooseRoom();
    void enterMailRoom();
    void enterNetRoom(const QString& room);
    void openRoomLobby(const QString& room, QString memberType, std::optional<QString> token, QString nickname,
                       bool mustChange);
    void failLogin(const Failure& failure);
    void failMail(const Failure& failure);
    // The end of the flow: the page, while shown, is no longer busy.
    void finish();
    // The end of a flow whose page has gone.
    void drop();

    QPointer<LoginScreen> _screen;
    ApiClient* _api = nullptr;  // a child until the room lobby takes it
    std::optional<ApiUser> _user;
    QString _name;
    QString _password;
};
