#pragma once

#include <QWidget>

#include <functional>

class KvReportButton;
class MailRoomState;
class QPushButton;
class QTextEdit;

// The message view under the left buttons: the selected message, finished game or queue
// row, or a text put there, as plain text in coloured runs. Its header holds the report
// button in the inbox and the trash box.
class MailMessageView : public QWidget {
    Q_OBJECT
public:
    MailMessageView(MailRoomState& st, std::function<void()> reportMail, QWidget* parent = nullptr);
    void refresh();

    QTextEdit* textView() const { return _text; }
    QPushButton* takeBackButton() const { return _takeBack; }
    KvReportButton* reportButton() const { return _report; }

private:
    MailRoomState& _st;
    QWidget* _header;
    KvReportButton* _report;
    QPushButton* _takeBack;
    QTextEdit* _text;
};
