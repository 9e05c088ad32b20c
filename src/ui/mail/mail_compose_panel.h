#pragma once

#include <QWidget>

class KvElidedLabel;
class MailRoomState;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The compose panel under the right buttons: title and body of a mail to the party of the
// selected row, 保存 into the send queue, 消去, and the two note lines naming the
// recipient. The fields write through to the room's state; every edit, and a move of the
// cursor, asks for a save of the queue.
class MailComposePanel : public QWidget {
    Q_OBJECT
public:
    explicit MailComposePanel(MailRoomState& st, QWidget* parent = nullptr);
    void refresh();

    QLineEdit* titleField() const { return _titleField; }
    QPlainTextEdit* bodyField() const { return _bodyField; }
    // Puts the cursor, collapsed, at the end of the body (after a phrase was added).
    void cursorToBodyEnd();

private:
    MailRoomState& _st;
    QWidget* _header;
    QLineEdit* _titleField;
    QPlainTextEdit* _bodyField;
    KvElidedLabel* _to;
    KvElidedLabel* _note;
    bool _syncing = false;  // the fields are being set from the state
};
