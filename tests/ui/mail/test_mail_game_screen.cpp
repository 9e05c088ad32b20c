#include "localservice/local_service.h"
#include "net/api/kv_relogin.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_game_screen_state.h"
#include "support/await_outcome.h"
#include "support/dialog_probe.h"
#include "support/test_registry.h"
#include "ui/frame/kv_app_bar.h"
#include "ui/frame/kv_navigator.h"
#include "ui/mail/mail_game_screen.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

// The board's page against the local service: its bar, its lines and buttons by the
// state of the turn, the countdown, and what [終了] and a back request hand back.
class TestMailGameScreen : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<LocalService> _service;
    std::unique_ptr<MailAnticipationClient> _client;
    std::unique_ptr<KvNavigator> _navigator;
    QPointer<MailGameScreen> _screen;
    std::optional<Pending<std::optional<MailMoveDraft>>> _result;
    qint64 _game = 0;

    QPushButton* button(const QString& name) const { return _screen->findChild<QPushButton*>(name); }
    QString label(const QString& name) const { return _screen->findChild<QLabel*>(name)->text(); }
    bool open()
    {
        MailGameArgs args;
        args.client = _client.get();
        args.gameId = _game;
        args.myName = u"太郎"_s;
        args.opponentName = u"次郎"_s;
        args.roomKind = u"free"_s;
        _screen = new MailGameScreen(args);
        _result = _navigator->push(static_cast<KvPageOf<MailMoveDraft>*>(_screen.data()));
        return QTest::qWaitFor([&] { return !_screen->state().data().rankLabels.isEmpty(); });
    }
    void shot(const char* name)
    {
        // Looked at by hand: KORVANE_SHOTS=<folder> keeps the pictures.
        const QString folder = qEnvironmentVariable("KORVANE_SHOTS");
        if (!folder.isEmpty())
            _navigator->grab().save(QDir(folder).filePath(QString::fromLatin1(name)));
    }

private slots:
    void init()
    {
        KvRelogin::end();
        _clock = std::make_unique<ManualClock>();
        _service = std::make_unique<LocalService>();
        QVERIFY(_service->listen(QHostAddress::LocalHost, 0, 0));
        _client = std::make_unique<MailAnticipationClient>(_service->mailBase());
        const auto login = awaitOutcome(_client->login(u"太郎"_s, u"pw"_s));
        QVERIFY(login && login->ok());
        _game = _service->mailGames().create(u"太郎"_s, u"次郎"_s, 9, 6.5, u"free"_s);
        _navigator = std::make_unique<KvNavigator>();
        _navigator->resize(760, 560);
        _navigator->push(new KvPage);
        _navigator->show();
    }
    void cleanup()
    {
        _result.reset();
        _navigator.reset();
        _client.reset();
        _service.reset();
        _clock.reset();
    }

    // Awaiting the start: 対局開始 alone; pressed, the turn's actions, 裁定 never in a free
    // game; a decided move: [終了] hands it back, a back request does nothing before.
    void aTurnHandedBack()
    {
        QVERIFY(open());
        QCOMPARE(_screen->findChild<KvAppBar*>()->title(), u"コルヴァン － メール対局：太郎（黒番）"_s);
        QVERIFY(button(u"対局開始"_s)->isVisibleTo(_screen));
        QVERIFY(!button(u"パス"_s)->isVisibleTo(_screen));
        shot("mail_game_awaiting_start.png");
        button(u"対局開始"_s)->click();
        QVERIFY(QTest::qWaitFor([&] { return label(u"message"_s) == u"開始しました"_s; }));
        QVERIFY(!button(u"対局開始"_s)->isVisibleTo(_screen));
        QVERIFY(button(u"パス"_s)->isEnabled());
        QVERIFY(!button(u"裁定"_s)->isEnabled());
        QVERIFY(!button(u"終了"_s)->isEnabled());
        QVERIFY(!_navigator->maybePop());

        _screen->state()._decideMove(Pt{4, 4}, 0, std::nullopt);
        QVERIFY(QTest::qWaitFor([&] { return bool(_screen->state().data().pendingMove); }));
        QVERIFY(button(u"終了"_s)->isEnabled());
        QVERIFY(!button(u"パス"_s)->isEnabled());
        QVERIFY(!_navigator->maybePop());
        shot("mail_game_pending_move.png");
        button(u"終了"_s)->click();
        const auto row = awaitOutcome(*_result);
        QVERIFY(row && row->ok() && row->value());
        QCOMPARE(row->value()->kind(), u"move"_s);
        QCOMPARE(row->value()->x, 4);
        QCOMPARE(_navigator->pages().size(), 1);
    }

    // The pass's countdown sits in the window; いいえ sends nothing.
    void passCountdown()
    {
        QVERIFY(_service->mailGames().stage(_game, Json::object()));
        QVERIFY(awaitOutcome(_client->start(_game, 1)));
        QVERIFY(open());
        button(u"パス"_s)->click();
        QVERIFY(QTest::qWaitFor([&] { return openDialog(_navigator.get()); }));
        QVERIFY(shownTexts(openDialog(_navigator.get())).contains(u"着手パスになります。よろしいですか？"_s));
        QVERIFY(pressDialogButton(_navigator.get(), u"いいえ(N)"_s));
        QVERIFY(QTest::qWaitFor([&] { return !_screen->state().data().frozenThinkMs; }));
        QCOMPARE(_service->faults().count(u"/api/mail/games/%1/pass_if_hit"_s.arg(_game)), 0);
        QVERIFY(!_screen->state().data().pendingPass);
    }

    // The voice switch flips the announcer.
    void voiceSwitch()
    {
        QVERIFY(open());
        auto* voice = _screen->findChild<KvAppBar*>()->findChildren<QToolButton*>().first();
        QCOMPARE(voice->toolTip(), u"音声"_s);
        voice->click();
        QVERIFY(!_screen->state().announcer().enabled);
        voice->click();
        QVERIFY(_screen->state().announcer().enabled);
    }
};

KORVANE_TEST(TestMailGameScreen)
#include "test_mail_game_screen.moc"
