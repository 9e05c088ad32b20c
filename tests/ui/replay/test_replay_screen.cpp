#include "replay_fixture.h"

#include "localservice/local_service.h"
#include "messages/ai_msg.h"
#include "net/ai/kv_ai_state.h"
#include "support/game_link_rig.h"
#include "support/settle.h"
#include "support/signed_in.h"
#include "support/test_registry.h"
#include "ui/ai/ai_board_screen.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/replay/replay_board_area.h"
#include "ui/replay/replay_screen.h"
#include "ui/replay/replay_screen_state.h"
#include "ui/study/kt_button.h"
#include "util/app/url_opener.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

KtButton* replayButton(const QWidget* root, const QString& text)
{
    for (KtButton* button : root->findChildren<KtButton*>())
        if (button->text() == text && button->isVisibleTo(root))
            return button;
    return nullptr;
}

}  // namespace

class TestReplayScreen : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<KvNavigator> _navigator;
    QPointer<ReplayScreen> _screen;

    void open(ReplayScreenArgs args, int width = 1000)
    {
        _navigator = std::make_unique<KvNavigator>();
        _navigator->resize(width, 760);
        _navigator->push(new KvPage);
        args.size = 9;
        _screen = new ReplayScreen(std::move(args));
        _navigator->push(_screen);
        _navigator->show();
        QVERIFY(QTest::qWaitForWindowExposed(_navigator.get()));
        spinEvents();
    }

private slots:
    void init() { KvAiState::reset(); }
    void cleanup() { _navigator.reset(); }

    void layout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("739: one column") << 739 << false;
        QTest::newRow("740: side by side") << 740 << true;
    }
    void layout()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        ReplayScreenArgs args;
        args.moves = replayPlain(12);
        args.title = u"自由対局室"_s;
        open(args, width);
        QCOMPARE(_screen->wide(), wide);
        const QList<QLabel*> labels = _screen->findChildren<QLabel*>();
        const auto title = std::find_if(labels.cbegin(), labels.cend(), [](QLabel* l) {
            return l->text() == u"コルヴァン − 自由対局室 − 再生画面"_s;
        });
        QVERIFY(title != labels.cend());
        ReplayBoardArea* board = _screen->boardArea();
        KtButton* end = replayButton(_screen, u"終了"_s);
        QVERIFY(end);
        const QPoint boardAt = board->mapTo(_screen, QPoint());
        const QPoint endAt = end->mapTo(_screen, QPoint());
        if (wide) {
            // The panel, 340 wide, stands right of the board.
            QVERIFY(endAt.x() >= boardAt.x() + board->width());
            QVERIFY(endAt.x() >= width - ReplayScreen::kPanelWidth);
        } else {
            // Below the board, which is a square as wide as the column.
            QVERIFY(end->mapTo(board->window(), QPoint()).y() > board->mapTo(board->window(), QPoint()).y());
            QVERIFY(qAbs(board->height() - board->width()) <= 2);
            QVERIFY(board->width() > width - 40);
        }
    }

    void moveButtons()
    {
        ReplayScreenArgs args;
        args.moves = replayPlain(30);
        open(args);
        QCOMPARE(_screen->state()._cursorText(), u"030"_s);
        QTest::mouseClick(replayButton(_screen, u"<<<"_s), Qt::LeftButton);
        QCOMPARE(_screen->state()._cursorText(), u"005"_s);
        QList<QLabel*> labels = _screen->findChildren<QLabel*>();
        QVERIFY(std::count_if(labels.cbegin(), labels.cend(), [](QLabel* l) { return l->text() == u"005"_s; }) == 2);
        // Without a study the figure rows stay on the real game.
        QTest::mouseClick(replayButton(_screen, u"↓"_s), Qt::LeftButton);
        QCOMPARE(_screen->state()._cursorText(), u"005"_s);
        QVERIFY(std::any_of(labels.cbegin(), labels.cend(), [](QLabel* l) { return l->text() == u"00-00-00-00"_s; }));
    }

    void transfer_data()
    {
        QTest::addColumn<bool>("canTransfer");
        QTest::newRow("allowed") << true;
        QTest::newRow("not allowed") << false;
    }
    void transfer()
    {
        QFETCH(bool, canTransfer);
        ReplayScreenArgs args;
        args.canTransfer = canTransfer;
        open(args);
        QCOMPARE(replayButton(_screen, u"転送"_s)->isEnabled(), canTransfer);
        QVERIFY(replayButton(_screen, u"作図"_s)->isEnabled());
        // Shown only once the AI service said it is on.
        QVERIFY(!replayButton(_screen, u"AI検討"_s));
    }

    void aiBoard()
    {
        LocalService service;
        const std::optional<QString> token = startSignedIn(service);
        QVERIFY(token);
        ReplayScreenArgs args;
        args.moves = replayPlain(12);
        args.title = u"公式対局室"_s;
        args.apiBase = service.generalBase();
        args.token = token;
        args.whiteView = true;
        args.aiRef = KvAiGameRef{u"1234"_s, u"net"_s, args.moves, 9};
        open(args);
        QVERIFY(waitUntil([&] { return replayButton(_screen, u"AI検討"_s) != nullptr; }));
        _screen->state()._go(7);
        QTest::mouseClick(replayButton(_screen, u"AI検討"_s), Qt::LeftButton);
        auto* board = qobject_cast<AiBoardScreen*>(_navigator->currentPage());
        QVERIFY(board);
        QCOMPARE(board->args().game.gameId, u"1234"_s);
        QCOMPARE(board->args().startMove, 7);
        QVERIFY(board->args().whiteView);
        QCOMPARE(board->windowTitle(), AiMsg::title(u"公式対局室"_s));
        QCOMPARE(board->counterText(), u"007"_s);
        const QList<QLabel*> labels = board->findChildren<QLabel*>();
        for (const QLabel* label : labels)
            QVERIFY(!label->text().contains(*token));
    }

    void supportMail()
    {
        ReplayScreenArgs args;
        open(args);
        QList<QUrl> opened;
        bool answer = false;
        const BrowserLauncher before = setBrowserLauncher([&](const QUrl& url) {
            opened << url;
            return Pending<bool>::resolved(answer);
        });
        QTest::mouseClick(replayButton(_screen, u"〒"_s), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !_navigator->snackBar()->currentText().isEmpty(); }));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].scheme(), u"mailto"_s);
        QCOMPARE(QUrlQuery(opened[0]).queryItemValue(u"subject"_s, QUrl::FullyDecoded),
                 u"コルヴァンサポートへのお問い合わせ"_s);
        QCOMPARE(_navigator->snackBar()->currentText(), u"メールソフトを起動できませんでした。宛先："_s + opened[0].path());
        setBrowserLauncher(before);
    }

    void endClosesThePage()
    {
        ReplayScreenArgs args;
        open(args);
        KtButton* end = replayButton(_screen, u"終了"_s);
        QVERIFY(end);
        end->click();
        QVERIFY(waitUntil([&] { return _screen.isNull() || !_screen->isShown(); }));
    }
};

KORVANE_TEST(TestReplayScreen)
#include "test_replay_screen.moc"
