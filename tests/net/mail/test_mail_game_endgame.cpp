/*
 * Drives the correspondence game screen through an endgame negotiation, with real requests to a
 * service run by the fixture. Each test starts from a new game in negotiation; a test may lay an
 * endgame record over the snapshots, and then opens the screen, which loads what the service
 * gives. Taps and buttons on the screen become requests, and the tests read the service's request
 * counts and last body as well as the screen's messages, controls and boards. A record laid down
 * after the screen is open shows up only after a reload.
 */
#include "mail_clients_fixture.h"
#include "net/mail/mail_game_screen_state.h"
#include "support/await_outcome.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using realtime_game_screen::EgAction;

namespace {

const QString kEgMe = u"太郎"_s;
const QString kEgOther = u"次郎"_s;
// stepRows finds the guidance line by these two colours, so guidance in another colour would count
// as missing.
constexpr quint32 kEgTestRed = 0xFFD32F2F;
constexpr quint32 kEgTestGreen = 0xFF006400;

// The controls as one line: the chips ("chips*" when 相手方 may be chosen, "chips-warn"
// with the joint note), the buttons (a disabled one in brackets), the notes' beginnings.
QString egRender(const realtime_game_screen::EgControls& c)
{
    QStringList parts;
    // Being allowed to choose the other side takes precedence: the joint note shows up in the text
    // only when that choice is off.
    if (c.sideRow)
        parts << (c.oppAllowed ? u"chips*"_s : c.showJointWarn ? u"chips-warn"_s : u"chips"_s);
    for (const realtime_game_screen::EgButton& b : c.buttons)
        parts << (b.enabled ? b.label : u"("_s + b.label + u")"_s);
    // Six characters are enough to tell the notes apart and keep the tables short; "相手方の終局" is
    // such a beginning.
    for (const QString& note : c.notes)
        parts << u"note:"_s + note.left(6);
    return parts.join(u' ');
}

// A 9 by 9 board stored row by row, so point (x, y) is at y * 9 + x. The index must lie in 0 to
// 80; it is not checked.
QList<int> egBoardWith(int index, int stone)
{
    QList<int> board(81, 0);
    board[index] = stone;
    return board;
}

}  // namespace

// The endgame negotiation on the correspondence board against the local service: each
// step's controls, guidance, figure and taps from fixture snapshots, every action sent,
// the two failure wordings, and a whole negotiation stepped through to its agreement.
class TestMailGameEndgame : public QObject {
    Q_OBJECT
private:
    MailClientsFixture _mail;
    // The screen holds a plain pointer to the fixture's client, so it must go before the fixture
    // does. Declared after _mail, it is also destroyed first.
    std::unique_ptr<MailGameScreenState> _state;
    qint64 _game = 0;

    // Both accessors dereference _state, so they may be used only after open().
    const MailGameScreenState::Data& d() const { return _state->data(); }
    MailGameScreenState& s() { return *_state; }
    MailGames& games() { return _mail.service->mailGames(); }
    QString egPath() const { return u"/api/mail/games/%1/endgame"_s.arg(_game); }
    // Requests of the game's reloads: the snapshot and the ranks, two a reload.
    int reloads() const { return _mail.service->faults().count(u"/api/mail/games/%1"_s.arg(_game)); }
    int actions() const { return _mail.service->faults().count(egPath()); }
    // Gives a null JSON value when no action has been sent, so a comparison fails with a readable
    // text instead of reading an empty optional.
    Json lastAction() const
    {
        const std::optional<LocalRequest> request = _mail.service->faults().last(egPath());
        return request ? request->json() : Json();
    }
    // Changes the game held by the service, whereas overlay() lays fields over the snapshots it
    // gives out.
    bool stage(const char* json) { return games().stage(_game, kvjson::parse(QByteArrayView(json))); }

    bool open()
    {
        MailGameArgs args;
        args.client = _mail.me.get();
        args.gameId = _game;
        args.colour = 1;
        args.myName = kEgMe;
        args.opponentName = kEgOther;
        args.roomKind = u"friendly"_s;
        _state = std::make_unique<MailGameScreenState>(args, nullptr);
        _state->start();
        // start() returns before the replies are in. Waiting for the rank labels as well as the
        // snapshot means both first requests are answered, so they can't slip into a later
        // reloads() difference.
        return QTest::qWaitFor([&] { return d().snapshot.has_value() && !d().rankLabels.isEmpty(); });
    }
    bool reload()
    {
        // True only if the reload finished, did not fail and itself reported true.
        const auto done = awaitOutcome(s()._refresh());
        return done && done->ok() && done->value();
    }
    bool acted(const Pending<std::monostate>& act)
    {
        const auto done = awaitOutcome(act);
        // This says that the action ran to its end, not that the service accepted it: failures()
        // expects true for a refusal too.
        return done && done->ok();
    }
    // The endgame record laid over every snapshot, with the count's board (a black stone
    // at 1) and the proposal's (a white stone at 2) where the record has those maps.
    void overlay(const QByteArray& endgame, const QByteArray& fields)
    {
        Json eg = kvjson::parse(QByteArrayView(endgame));
        // A board given in the record is left alone, which the row with a board of another length
        // relies on. Otherwise the count and the proposal get stones at different points, so a
        // test can tell which board is shown.
        if (eg.contains("calc") && !eg["calc"].contains("board"))
            eg["calc"]["board"] = egBoardWith(1, 1);
        if (eg.contains("proposal_view") && !eg["proposal_view"].contains("board"))
            eg["proposal_view"]["board"] = egBoardWith(2, 2);
        // Without extra fields an empty object is still needed to hold the record. The record is
        // set last, so it would replace an "endgame" among the fields.
        Json over = fields.isEmpty() ? Json::object() : kvjson::parse(QByteArrayView(fields));
        over["endgame"] = eg;
        games().script().overlay(_game, over);
    }

private slots:
    void init()
    {
        QVERIFY(_mail.start(kEgMe, kEgOther));
        // The member is named first and plays black, colour 1; the other side is colour 2 in all
        // requests below.
        _game = games().create(kEgMe, kEgOther, 9, 6.5, u"friendly"_s);
        // A black stone at (0, 0), then the negotiation.
        QVERIFY(stage(R"({"moves":[[0,0]],"status":"negotiation"})"));
    }
    void cleanup()
    {
        // The screen goes first, while the client it points to is still there.
        _state.reset();
        _mail.stop();
    }

    // One row per step and position of the member (black): controls, guidance and its
    // colour, the figure shown, and a tap on the member's stone at (0, 0).
    void stepRows_data()
    {
        // "figure" names the board the screen should show: the game's, the count's or the
        // proposal's. "tap" is either toggle_dead, for a tap that is sent, or the message shown
        // when the tap is refused.
        QTest::addColumn<QByteArray>("endgame");
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("controls");
        QTest::addColumn<QString>("guide");
        QTest::addColumn<quint32>("guideColour");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("tap");

        const QString waitTap = u"［訂正］で終局案作成画面に戻ってから操作してください"_s;
        const QString reviewTap = u"認否中です（承認／否認）"_s;
        QTest::newRow("joint, not pressed")
            << QByteArray(R"({"eg_state":"negotiation","scene":"共同終局案作成","can_reopen":true})") << QByteArray()
            << u"chips-warn 完了 独自案作成 再開"_s << u"両者共同による終局案作成です"_s << kEgTestRed << u"game"_s
            << u"toggle_dead"_s;
        // calc_pressed holds the member's colour, 1. That turns 完了 into 訂正, disables the other two
        // buttons and makes the screen refuse taps until the member takes the press back.
        QTest::newRow("joint, pressed")
            << QByteArray(R"({"eg_state":"negotiation","scene":"共同終局案作成","can_reopen":true,"calc_pressed":[1]})")
            << QByteArray() << u"chips-warn 訂正 (独自案作成) (再開) note:相手方の終局"_s
            << u"相手方の終局処理が終了するまで暫くお待ち下さい。"_s << kEgTestRed << u"game"_s
            << u"［完了］済みです。［訂正］で終局案作成に戻ってから操作して下さい"_s;
        // Only in the member's own scene may the other side's stones be chosen, hence "chips*",
        // and erasing all marks is offered.
        QTest::newRow("my solo scene")
            << QByteArray(R"({"eg_state":"negotiation","scene":"黒方独自終局案作成","can_reopen":true})") << QByteArray()
            << u"chips* 完了 ×印全消去 再開"_s << u"黒方の独自操作"_s << kEgTestRed << u"game"_s << u"toggle_dead"_s;
        QTest::newRow("the other's solo scene")
            << QByteArray(R"({"eg_state":"negotiation","scene":"白方独自終局案作成"})") << QByteArray() << QString()
            << u"白方の独自終局案作成です。暫くお待ち下さい。"_s << kEgTestGreen << u"game"_s << u"toggle_dead"_s;
        QTest::newRow("calculated, actor")
            << QByteArray(R"({"eg_state":"calculated","scene":"共同終局案作成","can_reopen":true,)"
                          R"("calc":{"winner":"black","margin":3.5,"seki":[],"dead":[]}})")
            << QByteArray() << u"再開 訂正 提示 否認"_s << u"この終局案は"_s << kEgTestRed << u"calc"_s << waitTap;
        // The same step seen by the side that waits: calc_by is 2, so there are no buttons, only a
        // note, and the guidance is green.
        QTest::newRow("calculated, waiting")
            << QByteArray(R"({"eg_state":"calculated","scene":"共同終局案作成","calc_correct":true,"calc_by":2,)"
                          R"("calc":{"winner":"black","margin":3.5}})")
            << QByteArray() << u"note:相手方の終局"_s << u"相手方の終局処理が終了するまで"_s << kEgTestGreen
            << u"calc"_s << waitTap;
        // A count board of two entries can't be drawn, so the game's own board is shown. The
        // points 81, -1 and 500 lie off the board and must not reach the marks. Without can_reopen
        // there is no 再開 either.
        QTest::newRow("calculated, a board of another length")
            << QByteArray(R"({"eg_state":"calculated","scene":"共同終局案作成","dead":[0,81,-1],)"
                          R"("calc":{"winner":"black","board":[1,2],"seki":[0,500]}})")
            << QByteArray() << u"訂正 提示 否認"_s << u"この終局案は"_s << kEgTestRed << u"game"_s << waitTap;
        QTest::newRow("proposed, proposer")
            << QByteArray(R"({"eg_state":"proposed","proposer":1,"proposal":{"winner":"black","margin":2.5},)"
                          R"("proposal_view":{}})")
            << QByteArray() << QString() << QString() << kEgTestGreen << u"proposal"_s << reviewTap;
        // Until the member assents, the proposal's board is held back and the game's is shown. In
        // the next row "assented" brings up the proposal, and the buttons change from 合意 and 不合意
        // to 否認 and 承認.
        QTest::newRow("proposed, assent pending")
            << QByteArray(R"({"eg_state":"proposed","proposer":2,"can_reopen":true,"assent_required":true,)"
                          R"("proposal":{"winner":"white","margin":2.5},"proposal_view":{}})")
            << QByteArray() << u"再開 合意 不合意"_s << QString() << kEgTestRed << u"game"_s << reviewTap;
        QTest::newRow("proposed, assented")
            << QByteArray(R"({"eg_state":"proposed","proposer":2,"can_reopen":true,"assent_required":true,)"
                          R"("assented":true,"proposal":{"winner":"white","margin":2.5},"proposal_view":{}})")
            << QByteArray() << u"再開 否認 承認"_s << QString() << kEgTestRed << u"proposal"_s << reviewTap;
        // While correcting, the proposal gives way to the game's board and marking works again, so
        // the tap is sent although the state is still "proposed".
        QTest::newRow("proposed, correcting")
            << QByteArray(R"({"eg_state":"proposed","proposer":2,"correcting":true,)"
                          R"("proposal":{"winner":"white","margin":2.5},"proposal_view":{}})")
            << QByteArray() << u"chips* 完了 ×印全消去"_s << QString() << kEgTestRed << u"game"_s
            << u"toggle_dead"_s;
        // The queued intent carries the member's colour, so both buttons are shown disabled and a
        // note explains the wait.
        QTest::newRow("reopen requested, mine queued")
            << QByteArray(R"({"eg_state":"reopen_request","can_reopen":true})")
            << QByteArray(R"({"eg_reopen_intent":1})") << u"(再開) (拒否) note:［再開］は送"_s << QString()
            << kEgTestRed << u"game"_s << QString();
        // Colour 0 stands for no message lines at all; stepRows then skips the search for
        // guidance.
        QTest::newRow("settled by agreement")
            << QByteArray(R"({"eg_state":"settled","proposal_view":{}})")
            << QByteArray(R"({"status":"finished","result":{"reason":"双方合意","winner":"black"}})") << QString()
            << QString() << quint32(0) << u"proposal"_s << QString();
    }
    void stepRows()
    {
        QFETCH(QByteArray, endgame);
        QFETCH(QByteArray, fields);
        QFETCH(QString, controls);
        QFETCH(QString, guide);
        QFETCH(quint32, guideColour);
        QFETCH(QString, figure);
        QFETCH(QString, tap);
        // Laid down before open(), so that the very first snapshot already carries the record.
        overlay(endgame, fields);
        QVERIFY(open());
        QCOMPARE(egRender(s()._negotiationControls()), controls);

        const QList<game_view_parts::GvMsgLine> lines = s()._egMsgLines();
        // Bold lines are passed over, so a heading in the same colour is not taken for the
        // guidance.
        const auto guideLine = std::find_if(lines.cbegin(), lines.cend(), [](const game_view_parts::GvMsgLine& l) {
            return !l.bold && (l.color == kEgTestRed || l.color == kEgTestGreen);
        });
        if (guideColour == 0) {
            QVERIFY(lines.isEmpty());
        } else {
            // Checked before the line is read, since a failed search gives the end of the list.
            QVERIFY(guideLine != lines.cend());
            QVERIFY2(guideLine->text.startsWith(guide), qPrintable(guideLine->text));
            QCOMPARE(*guideLine->color, guideColour);
        }

        const QList<int> shown = s().boardFigure();
        QCOMPARE(shown.size(), 81);
        // Black at 1 can come only from the count's board and white at 2 only from the proposal's.
        // The game itself has a single stone, at 0, so neither mark means its board.
        const QString source = shown.at(1) == 1 ? u"calc"_s : shown.at(2) == 2 ? u"proposal"_s : u"game"_s;
        QCOMPARE(source, figure);
        // Holds for every row, but matters most for the one whose dead and seki points lie outside
        // 0 to 80.
        for (const QSet<int>& marks : {s()._egViewDead(), s()._egViewSeki(), s()._egViewInserted()})
            for (int p : marks)
                QVERIFY(p >= 0 && p < 81);

        const int before = actions();
        s()._negTap({0, 0}, false);
        if (tap == u"toggle_dead"_s) {
            // The request goes out asynchronously, so the count is waited for. A refused tap sets
            // its message at once and needs no wait.
            QTRY_COMPARE(actions(), before + 1);
            QCOMPARE(lastAction().dump(), R"({"action":"toggle_dead","color":1,"own":true,"x":0,"y":0})");
        } else {
            QCOMPARE(d().message, tap);
            QCOMPARE(actions(), before);
        }
    }

    // A secondary press inverts the side: refused in the joint scene, the other side's
    // mark in the member's own scene; an empty point places a stone.
    void secondaryPress()
    {
        overlay(R"({"eg_state":"negotiation","scene":"黒方独自終局案作成"})", {});
        QVERIFY(open());
        // (4, 4) is empty, so the press places a stone rather than marking one, and "own" is false
        // because the secondary press turned the side round.
        s()._negTap({4, 4}, true);
        QTRY_COMPARE(actions(), 1);
        QCOMPARE(lastAction().dump(), R"({"action":"place_stone","color":1,"own":false,"x":4,"y":4})");
        overlay(R"({"eg_state":"negotiation","scene":"共同終局案作成"})", {});
        // The screen keeps the old scene until it loads again, so the new record needs this
        // reload.
        QVERIFY(reload());
        s()._negTap({4, 4}, true);
        QCOMPARE(d().message, u"共同終局案作成では、相手方の操作（［相手方］ボタン・右クリック）は利用できません。"_s);
        // Switching the chip to the other side is refused in the joint scene as well: ownSide
        // stays true, and the action count stays at the one stone placed above.
        s()._setSideMode(false);
        QVERIFY(d().ownSide);
        QCOMPARE(actions(), 1);
    }

    // Every button sends its action, then the game is reloaded.
    void buttonsSent_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QByteArray>("body");
        const auto row = [](const char* name, EgAction action, const char* body) {
            // The enum travels as an int, so it needs no metatype of its own; buttonsSent() casts
            // it back.
            QTest::newRow(name) << int(action) << QByteArray(body);
        };
        row("完了", EgAction::propose, R"({"action":"propose","color":1})");
        // The label is the same 完了, but while correcting it sends "correct" instead of "propose".
        row("完了 correcting", EgAction::correct, R"({"action":"correct","color":1})");
        // The only button here whose body names a side. It is false because the test chooses the
        // other side before pressing.
        row("×印全消去 other side", EgAction::eraseDead, R"({"action":"erase_dead","color":1,"own":false})");
        row("訂正", EgAction::revise, R"({"action":"revise","color":1})");
        row("独自案作成", EgAction::soloStart, R"({"action":"solo_start","color":1})");
        row("提示", EgAction::confirm, R"({"action":"confirm","color":1})");
        row("承認", EgAction::admit, R"({"action":"admit","color":1})");
        row("合意", EgAction::assent, R"({"action":"assent","color":1})");
        row("不合意", EgAction::startCorrect, R"({"action":"start_correct","color":1})");
        row("否認 calculated", EgAction::denyCalc, R"({"action":"deny_calc","color":1})");
        row("再開", EgAction::reopen, R"({"action":"reopen","color":1})");
        row("拒否", EgAction::decline, R"({"action":"decline_reopen","color":1})");
    }
    void buttonsSent()
    {
        QFETCH(int, action);
        QFETCH(QByteArray, body);
        // The member's own scene is used for every row because the joint scene would refuse the
        // switch to the other side.
        overlay(R"({"eg_state":"negotiation","scene":"黒方独自終局案作成"})", {});
        QVERIFY(open());
        s()._setSideMode(false);
        QVERIFY(!d().ownSide);
        const int before = reloads();
        s()._egButton(EgAction(action));
        QTRY_COMPARE(actions(), 1);
        QCOMPARE(QByteArray::fromStdString(lastAction().dump()), body);
        // One reload makes two requests, the snapshot and the ranks, so exactly one reload follows
        // the action.
        QTRY_COMPARE(reloads(), before + 2);
    }

    // A refusal shows the service's text and reloads; a failure of another kind is worded
    // and nothing is reloaded.
    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("reloaded");
        // The service's reason is shown word for word, and the reload adds its two requests.
        QTest::newRow("refused") << 409 << QByteArray(R"({"ok":false,"reason":"いまはその操作はできません。"})")
                                 << u"いまはその操作はできません。"_s << 2;
        // The status is 200 but the body is no JSON, so this counts as a failed connection:
        // general wording, and no reload.
        QTest::newRow("unreadable") << 200 << QByteArray("<html/>")
                                    << u"通信に失敗しました：いまサーバーにつながりませんでした。少し時間をおいて、もう一度お試しください。"_s
                                    << 0;
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        QFETCH(int, reloaded);
        QVERIFY(open());
        // Scripted for the endgame path only, so a reload after the refusal still gets its normal
        // replies.
        _mail.service->faults().script(egPath(), Fault::answerWith(status, reply));
        const int before = reloads();
        QVERIFY(acted(s()._egAct(u"propose"_s)));
        QCOMPARE(d().message, message);
        // Compared without waiting, so the action may complete only once its reload has been
        // requested.
        QCOMPARE(reloads(), before + reloaded);
    }

    // The whole road: marks toggled, both sides' 完了 to a computed figure with seki and
    // dame, 提示 to the proposal waiting to be sent (the notice, [終了] hands the endgame
    // row back), sent, admitted by the other side: a finish by agreement on its figure.
    void negotiationToAgreement()
    {
        // Black (0,0) lives only on two dame against white (2,0) (1,1) (0,2): a seki.
        QVERIFY(stage(R"({"board":[1,0,2,0,0,0,0,0,0, 0,2,0,0,0,0,0,0,0, 2,0,0,0,0,0,0,0,0,)"
                      R"(0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,)"
                      R"(0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0],"status":"playing"})"));
        QVERIFY(stage(R"({"status":"negotiation"})"));
        QVERIFY(open());
        // (1, 1) is the white stone at index 1 * 9 + 1 = 10. The first tap marks it dead and the
        // second takes the mark off again, so the count below starts without dead stones.
        s()._negTap({1, 1}, false);
        QTRY_COMPARE(d().snapshot->endgame->dead, QList<int>{10});
        QVERIFY(s()._egViewDead().contains(10));
        s()._negTap({1, 1}, false);
        QTRY_COMPARE(d().snapshot->endgame->dead, QList<int>{});

        QVERIFY(acted(s()._egAct(u"propose"_s)));
        // The count needs 完了 from both sides. The other player's goes through their own client, so
        // this screen learns of it only from the reload.
        const auto other = awaitOutcome(_mail.them->endgame(_game, u"propose"_s, 2));
        QVERIFY(other && other->ok());
        QVERIFY(reload());
        QVERIFY(s()._calcView());
        // Index 0 is the black corner stone, the only one to be marked as seki.
        QCOMPARE(s()._egViewSeki(), QSet<int>{0});
        QCOMPARE(s().boardFigure(), d().snapshot->endgame->calcBoard);
        const QList<game_view_parts::GvMsgLine> lines = s()._egMsgLines();
        QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const game_view_parts::GvMsgLine& l) {
            return l.text.startsWith(u"セキ石（▲△）が発生しております。"_s) && l.bold;
        }));
        QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const game_view_parts::GvMsgLine& l) {
            return l.text.startsWith(u"駄目がありセキ（△）になりますが"_s);
        }));

        s()._egButton(EgAction::confirm);
        QTRY_COMPARE(d().notice,
                     u"終局案を確定しました。[終了]で送信箱の「未送信」の行に入り、[送信]ボタンで相手方に送られます。"_s);
        // Confirming doesn't send the proposal yet; it is marked as pending for the member, colour
        // 1, until the mail goes out.
        QCOMPARE(d().snapshot->egMailPending, 1);
        // Beside it, the endgame lines' note on the proposal waiting to be sent.
        QStringList egLines;
        for (const game_view_parts::GvMsgLine& line : s()._egMsgLines())
            egLines << line.text;
        QVERIFY2(egLines.contains(u"この終局案は［終了］で送信箱の「未送信」の行に入り、［送信］ボタンで相手方に送られます。"_s),
                 qPrintable(egLines.join(u'\n')));
        // Leaving hands back a row flagged as endgame with no seconds used, which the caller can
        // put in the queue.
        const MailGameScreenState::Exit exit = s()._exitScreen();
        QVERIFY(exit.leave && exit.row && exit.row->endgame);
        QCOMPARE(exit.row->seconds, 0);

        // The sending is done directly through the client here, in place of the queue. It has to
        // come before the other side can admit the proposal.
        const auto sent = awaitOutcome(_mail.me->endgameSend(_game, 1));
        QVERIFY(sent && sent->ok());
        const auto admitted = awaitOutcome(_mail.them->endgame(_game, u"admit"_s, 2));
        QVERIFY(admitted && admitted->ok());
        // The other side's admission reaches this screen only through a reload.
        QVERIFY(reload());
        QVERIFY(s()._finished());
        QVERIFY(s()._egSettledView());
        // Once settled, the board shown is the proposal's and no longer the count's. The seki mark
        // stays, and no negotiation buttons are left.
        QCOMPARE(s().boardFigure(), d().snapshot->endgame->proposalBoard);
        QCOMPARE(s()._egViewSeki(), QSet<int>{0});
        QVERIFY(s()._negotiationControls().empty());
    }
};

KORVANE_TEST(TestMailGameEndgame)
#include "test_mail_game_endgame.moc"
