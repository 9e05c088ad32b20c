#pragma once

#include "net/api/apptext_330.h"
#include "ui/frame/kv_page.h"

#include <QPointer>
#include <QString>

#include <optional>

class GuideBox;
class LoginBreakRow;
class LoginDot;
class LoginRoomButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

// The first page of the program: member name and password, the room to enter, the two
// guide boxes the service sends, and the links to the terms, the about page, member
// registration, the password reminder and the licence agreement. "入室" runs the login
// flow (LoginFlow), which reads and changes this page's state.
class LoginScreen : public KvPage {
    Q_OBJECT
public:
    // The four lines the page uses. The page keeps the game, lobby and general-API
    // addresses for its life; the correspondence base is worked out at each use unless
    // given. Tests give a local service's addresses.
    struct Addresses {
        QString api;
        QString lobby;
        QString game;
        std::optional<QString> mail;

        // The build's addresses, from the program's page base.
        static Addresses fromBuild();
        // The correspondence API's base, now.
        QString mailBase() const;
    };

    explicit LoginScreen(Addresses addresses = Addresses::fromBuild(), QWidget* parent = nullptr);
    ~LoginScreen() override;

    const Addresses& addresses() const { return _addresses; }

    // The state of the page (the login flow reads and sets it).
    QString memberName() const;
    QString password() const;
    void setPassword(const QString& password);
    bool remember() const;
    bool busy() const { return _busy; }
    void setBusy(bool busy);
    bool lineNormal() const { return _lineNormal; }
    void setLineNormal(bool normal);
    QString selectedRoom() const { return _selectedRoom; }
    void setSelectedRoom(const QString& room);
    bool picked() const { return _picked; }
    QString message() const { return _message; }
    void setMessage(const QString& message);
    const KvLoginBoxes& boxes() const { return _boxes; }
    bool tempPasswordChanged() const { return _tempPasswordChanged; }
    void setTempPasswordChanged(bool changed) { _tempPasswordChanged = changed; }

    // "入室": the login flow, unless one runs.
    void enter();
    // The mail room's callback after the member replaced a temporary password there.
    void onTempPasswordChanged(const QString& newPassword);

    // Green for the registration notice, dark red for every other message.
    static bool loginMsgIsNotice(const QString& message);
    static quint32 loginMsgColor(const QString& message);

    // The parts of the page, for tests and the flow.
    QLineEdit* nameField() const { return _nameField; }
    QLineEdit* passwordField() const { return _passwordField; }
    QCheckBox* rememberBox() const { return _rememberBox; }
    QPushButton* enterButton() const { return _enterButton; }
    QPushButton* quitButton() const { return _quitButton; }
    QPushButton* registerButton() const { return _registerButton; }
    QPushButton* forgotButton() const { return _forgotButton; }
    QPushButton* eulaButton() const { return _eulaButton; }
    QLabel* messageLine() const { return _messageLine; }
    QLabel* lineIndicator() const { return _lineText; }
    LoginBreakRow* mainBlock() const { return _mainBlock; }
    GuideBox* leftBox() const { return _leftBox; }
    GuideBox* rightBox() const { return _rightBox; }
    QList<LoginRoomButton*> roomButtons() const;
    QWidget* titleBand() const { return _titleBand; }

protected:
    void onStart() override;
    void onClose() override;
    bool allowsBack() const override { return false; }

private:
    QWidget* buildTitleBand();
    QWidget* buildLineIndicator();
    QWidget* buildAccountPanel();
    QWidget* buildGuideBlock(bool first);
    QWidget* buildRoomPanel();
    QWidget* buildRoomCard(const QString& heading, const QStringList& rooms);

    void restoreLastRoom();
    void showBoxes(const KvLoginBoxes& boxes);
    void openBoxLink(const QString& link);
    void openRegisterPage();
    void showEula();
    void showForgotPassword();
    void refreshBusy();

    Addresses _addresses;
    bool _busy = false;
    bool _lineNormal = true;
    QString _selectedRoom;
    bool _picked = false;
    QString _message;
    KvLoginBoxes _boxes;
    std::optional<QString> _lastNameSeen;
    bool _tempPasswordChanged = false;
    QMetaObject::Connection _presetHook;

    QWidget* _titleBand = nullptr;
    LoginDot* _lineDot = nullptr;
    QLabel* _lineText = nullptr;
    QLineEdit* _nameField = nullptr;
    QLineEdit* _passwordField = nullptr;
    QCheckBox* _rememberBox = nullptr;
    QPushButton* _enterButton = nullptr;
    QPushButton* _quitButton = nullptr;
    QPushButton* _registerButton = nullptr;
    QPushButton* _forgotButton = nullptr;
    QPushButton* _eulaButton = nullptr;
    QLabel* _messageLine = nullptr;
    LoginBreakRow* _mainBlock = nullptr;
    LoginBreakRow* _roomTop = nullptr;
    GuideBox* _leftBox = nullptr;
    GuideBox* _rightBox = nullptr;
    QButtonGroup* _roomGroup = nullptr;
};
