#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;

// The lobby's application bar: the title in white on the room's dark colour, the room's
// accent line 40 below the top in the professional rooms, and two actions: the sound
// switch ("音声") and the refresh.
class LobbyAppBar : public QWidget {
    Q_OBJECT
public:
    explicit LobbyAppBar(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    void setColours(quint32 dark, std::optional<quint32> accent);
    std::optional<quint32> accent() const { return _accent; }
    void setSoundOn(bool on);

    QToolButton* soundButton() const { return _sound; }
    QToolButton* refreshButton() const { return _refresh; }

    static constexpr int kHeight = 56;
    static constexpr int kAccentTop = 40;

signals:
    void soundPressed();
    void refreshPressed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The bar and its buttons in the room's dark colour.
    void _fill(quint32 dark);

    QLabel* _title;
    QToolButton* _sound;
    QToolButton* _refresh;
    std::optional<quint32> _accent;
    bool _soundOn = true;
};
