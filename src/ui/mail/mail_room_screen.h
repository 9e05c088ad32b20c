#pragma once

#include "ui/frame/kv_page.h"
#include "ui/mail/mail_room_args.h"

#include <QString>

#include <memory>

class MailLeftButtons;
class MailListPanel;
class MailRoomState;
class MailStatsPanel;
class QBoxLayout;
class QLabel;
class QWidget;

// The mail room (メール対局室): the home of correspondence games. It answers the name of a
// real-time room the member moved to, or nothing when left with [戻る].
class MailRoomScreen : public KvPageOf<QString> {
    Q_OBJECT
public:
    explicit MailRoomScreen(MailRoomArgs args);
    ~MailRoomScreen() override;

    const MailRoomArgs& args() const { return _args; }
    MailRoomState& state() { return *_st; }
    MailListPanel* listPanel() const { return _listPanel; }

    // The room move dialog; its choice goes on in _roomMoveChosen.
    void _roomMove();
    void _roomMoveChosen(const QString& choice);
    void _toggleTrashBox();
    // [戻る]: back to the page below, without a result.
    void _leaveRoom();

protected:
    void onStart() override;
    void onClose() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _afterFirstFrame();
    void _render();
    void _placeTop();

    MailRoomArgs _args;
    MailRoomState* _st = nullptr;
    bool _painted = false;
    QWidget* _titleBar = nullptr;
    QWidget* _top = nullptr;
    QBoxLayout* _topLayout = nullptr;
    QWidget* _memberPanel = nullptr;
    QLabel* _memberName = nullptr;
    MailStatsPanel* _stats = nullptr;
    MailListPanel* _listPanel = nullptr;
    MailLeftButtons* _leftButtons = nullptr;
    QLabel* _statusLine = nullptr;
};
