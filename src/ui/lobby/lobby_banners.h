#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// What the lobby's banners show: the boards played behind the lobby, the games watched
// while their host is closed, and the first seat kept while no board is free (its room).
struct LobbyBannersView {
    qsizetype playing = 0;
    qsizetype watched = 0;
    bool watchingOpen = false;
    std::optional<std::optional<qint64>> seatRoom;  // none: no seat kept

    friend bool operator==(const LobbyBannersView&, const LobbyBannersView&) = default;
};

// The strips under the lobby's cards, each present only under its condition: the boards
// left open behind the lobby (orange, "盤へ戻る" reopens the playing host), the games still
// watched (blue, "盤へ戻る" reopens the watching host) and a seat that is ready (purple).
class LobbyBanners : public QWidget {
    Q_OBJECT
public:
    // `openBoard` reopens the playing host, `openWatching` the watching host; a banner's
    // button is disabled without its action.
    LobbyBanners(std::function<void()> openBoard, std::function<void()> openWatching, QWidget* parent = nullptr);

    void setView(const LobbyBannersView& view);

    QWidget* playingBanner() const { return _playing; }
    QWidget* watchingBanner() const { return _watching; }
    QWidget* seatBanner() const { return _seat; }
    QString playingText() const;
    QString watchingText() const;
    QString seatText() const;
    QPushButton* playingButton() const { return _playingBack; }
    QPushButton* watchingButton() const { return _watchingBack; }

private:
    LobbyBannersView _view;
    QWidget* _playing;
    QWidget* _watching;
    QWidget* _seat;
    QLabel* _playingLabel = nullptr;
    QLabel* _watchingLabel = nullptr;
    QLabel* _seatLabel = nullptr;
    QPushButton* _playingBack = nullptr;
    QPushButton* _watchingBack = nullptr;
};
