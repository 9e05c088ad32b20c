/*
 * Checks the notices a member sees in the lobby while a game board, a watched board or a waiting
 * seat exists elsewhere. Two table-driven tests need no lobby: one measures the drawn icon, the
 * other feeds a view to a bare widget and compares its texts. The last test runs a whole lobby
 * rig, where a match message creates a slot, opens the boards' host and changes the banner text.
 * Only that test fills the shared rig and seats, which are torn down after each test.
 */
#include "localservice/scripted_seat.h"
#include "support/test_registry.h"
#include "ui/game/multi_board_screen.h"
#include "ui/lobby/lobby_banners.h"
#include "ui/lobby/lobby_kit.h"
#include "ui/lobby/lobby_rig.h"
#include "util/json/json.h"

#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <memory>
#include <vector>

namespace {

const QString kBannersOneBoard = QStringLiteral("対局中（離席）：対局は継続しています。時計も進みます。");

MultiGameScreen* bannersHost(LobbyRig& rig)
{
    // Null also when another page, such as the lobby itself, is in front, so the tests use it to
    // wait for the host to appear.
    return rig.navigator ? qobject_cast<MultiGameScreen*>(rig.navigator->currentPage()) : nullptr;
}

}  // namespace

// Makes the struct a Qt meta-type so that it can be a column of test data; the macro has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(LobbyBannersView)

class TestLobbyBanners : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LobbyRig> _rig;
    // The seats are built on the rig's game service, so they must go before the rig.
    std::vector<std::unique_ptr<ScriptedSeat>> _seats;

    // A 9-line game of the rig's member in black against 花子, whose chair a scripted
    // seat takes, reported as matched.
    void match(LobbyRig& rig)
    {
        const MemberBook::Member other = rig.service.members().enter(QStringLiteral("花子"));
        const QString id = rig.gameAgainst(other);
        // The seat takes colour 2, the opposite of the "your_color" 1 reported below.
        _seats.push_back(std::make_unique<ScriptedSeat>(rig.service.games(), id, 2));
        rig.service.lobby().sendTo(rig.uid(), Json{{"type", "matched"},
                                                   {"game", kvjson::fromQString(id)},
                                                   {"your_color", 1},
                                                   {"opponent", kvjson::fromQString(QString::number(other.id))},
                                                   {"opponent_name", "花子"},
                                                   {"room", 2}});
    }

private slots:
    void cleanup()
    {
        _seats.clear();
        _rig.reset();
    }

    // A banner's icon is made at the screen's density: at two device pixels a pixel it
    // has twice as many device pixels each way, not a 20-pixel picture enlarged.
    void iconsFollowTheDensity_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("pixels");
        QTest::newRow("1") << 1.0 << 20;
        QTest::newRow("1.5") << 1.5 << 30;
        QTest::newRow("2") << 2.0 << 40;
    }
    void iconsFollowTheDensity()
    {
        QFETCH(qreal, ratio);
        QFETCH(int, pixels);
        // The rectangle is only an outline, from 3 to 17 in the 20-unit box, which leaves its
        // middle empty.
        const QPixmap icon =
            lobby_kit::bannerIcon([](QPainter& painter) { painter.drawRect(QRectF(3, 3, 14, 14)); }, ratio);
        // The first size counts device pixels, the second divides them by the ratio: 30 / 1.5 =
        // 20.
        QCOMPARE(icon.size(), QSize(pixels, pixels));
        QCOMPARE(icon.deviceIndependentSize(), QSizeF(20, 20));
        // Drawn in the 20-pixel box, whatever the density: the square's side stands at 3.
        const QImage image = icon.toImage();
        // At ratio 1.5 this reads pixel (4, 15), on the left side of the outline; at 2 it reads
        // (6, 20).
        QVERIFY(qAlpha(image.pixel(int(3 * ratio), pixels / 2)) > 0);
        QCOMPARE(qAlpha(image.pixel(pixels / 2, pixels / 2)), 0);
    }

    void theirConditions_data()
    {
        QTest::addColumn<LobbyBannersView>("view");
        QTest::addColumn<QString>("playing");
        QTest::addColumn<QString>("watching");
        QTest::addColumn<QString>("seat");

        QTest::newRow("nothing") << LobbyBannersView{} << QString() << QString() << QString();
        QTest::newRow("one board") << LobbyBannersView{1, 0, false, std::nullopt} << kBannersOneBoard << QString()
                                   << QString();
        QTest::newRow("three boards") << LobbyBannersView{3, 0, false, std::nullopt}
                                      << QStringLiteral("対局中（離席）：3局が継続しています。時計も進みます。")
                                      << QString() << QString();
        QTest::newRow("one watched")
            << LobbyBannersView{0, 1, false, std::nullopt} << QString()
            << QStringLiteral("観戦中：盤を開いたままです（観戦は続いています）。［観戦］で盤を足せます（最大4局）。")
            << QString();
        QTest::newRow("two watched")
            << LobbyBannersView{0, 2, false, std::nullopt} << QString()
            << QStringLiteral("観戦中：2局の盤を開いたままです（観戦は続いています）。［観戦］で盤を足せます（最大4局）。")
            << QString();
        // With the watching host already open there is nothing to return to, so even four watched
        // boards give no text.
        QTest::newRow("watching host open") << LobbyBannersView{0, 4, true, std::nullopt} << QString() << QString()
                                            << QString();
        QTest::newRow("lesson seat") << LobbyBannersView{0, 0, false, std::optional<qint64>(6)} << QString()
                                     << QString() << QStringLiteral("指導対局の座席ができました");
        QTest::newRow("seat") << LobbyBannersView{0, 0, false, std::optional<qint64>(2)} << QString() << QString()
                              << QStringLiteral("対局の座席ができました");
        // An empty room number still counts as a seat and gets the general wording; only the outer
        // nullopt means no seat.
        QTest::newRow("seat of no room") << LobbyBannersView{0, 0, false, std::optional<qint64>()} << QString()
                                         << QString() << QStringLiteral("対局の座席ができました");
    }

    void theirConditions()
    {
        QFETCH(LobbyBannersView, view);
        QFETCH(QString, playing);
        QFETCH(QString, watching);
        QFETCH(QString, seat);
        QWidget host;
        // The host widget owns the banners. The empty second callback is what keeps the watching
        // button disabled.
        auto* banners = new LobbyBanners([] {}, {}, &host);
        banners->setView(view);
        QCOMPARE(banners->playingText(), playing);
        QCOMPARE(banners->watchingText(), watching);
        QCOMPARE(banners->seatText(), seat);
        // The host is never shown, so isVisible() would be false in every row; isHidden() tells
        // whether the banners themselves were hidden.
        QCOMPARE(!banners->isHidden(), !playing.isEmpty() || !watching.isEmpty() || !seat.isEmpty());
        // Without a way back to the watching host its button stays closed.
        QVERIFY(banners->playingButton()->isEnabled());
        QVERIFY(!banners->watchingButton()->isEnabled());
    }

    // The orange banner follows the boards the member plays; its button reopens their host.
    void thePlayingBannerReopensTheBoards()
    {
        _rig = std::make_unique<LobbyRig>();
        LobbyRig& rig = *_rig;
        QVERIFY(rig.enter(QStringLiteral("交遊対局室")));
        LobbyBanners* banners = rig.screen->banners();
        QVERIFY(banners->isHidden());
        match(rig);
        QTRY_VERIFY(bannersHost(rig));
        QCOMPARE(banners->playingText(), kBannersOneBoard);
        match(rig);
        match(rig);
        // The messages arrive through the event loop, so the slots are awaited before the text is
        // compared.
        QTRY_COMPARE(rig.screen->state()._slots.size(), 3);
        QCOMPARE(banners->playingText(), QStringLiteral("対局中（離席）：3局が継続しています。時計も進みます。"));

        // Leaving the host keeps the three games, so the banner must still be there in the lobby.
        QVERIFY(rig.navigator->pop());
        QTRY_VERIFY(!rig.screen->state()._boardsOpen);
        QCOMPARE(rig.navigator->currentPage(), rig.screen.data());
        QVERIFY(banners->isVisible());
        QVERIFY(banners->playingBanner()->isVisible());
        QTest::mouseClick(banners->playingButton(), Qt::LeftButton);
        QTRY_VERIFY(bannersHost(rig));
        QVERIFY(rig.screen->state()._boardsOpen);
    }
};

// The class with Q_OBJECT is defined in a source file, so its generated moc code has to be
// included at the end.
KORVANE_TEST(TestLobbyBanners)
#include "test_lobby_banners.moc"
