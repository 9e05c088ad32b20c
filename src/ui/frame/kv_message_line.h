#pragma once

#include <QLabel>

// The message line under a form: an error in dark red or a notice in green, hidden while
// there is nothing to say.
class KvMessageLine : public QLabel {
    Q_OBJECT
public:
    static constexpr quint32 errorColour = 0xFFB71C1C;
    static constexpr quint32 noticeColour = 0xFF1B5E20;

    explicit KvMessageLine(QWidget* parent = nullptr);

    void showError(const QString& text);
    void showNotice(const QString& text);
    void clearMessage();

    bool isError() const { return _error; }

private:
    void showMessage(const QString& text, quint32 colour);

    bool _error = false;
};
