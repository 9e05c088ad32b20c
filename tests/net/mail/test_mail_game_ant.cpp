#include "mail_clients_fixture.h"
#include "net/mail/mail_ant_numbers.h"
#include "net/mail/mail_game_screen_state.h"
#include "support/await_outcome.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kAntMe = u"太郎"_s;
const QString kAntOther = u"次郎"_s;
const QString kAntUnsaved = u"作成中の手順は保存されていません。破棄して終了しますか？"_s;
const QString kAntNoAttach = u"想定図を添付できません。想定図なしで着手を送信待ちに保存しますか？"_s;
const QString kAntCheckPath = u"/api/mail/anticipation/check"_s;
constexpr Pt kA{4, 4};
constexpr Pt kB{5, 5};
constexpr Pt kC{2, 2};
constexpr Pt kD{6, 6};
constexpr Pt kX{3, 3};
constexpr Pt kAntPass{-1, -1};

}  // namespace

// The anticipation editor of the correspondence board against the local service: lines
// entered on the board, saved, loaded and erased, their clashes, the check and the end.
class TestMailGameAnt : public QObject {
    Q_OBJECT
private:
    MailClientsFixture _mail;
    std::unique_ptr<MailGameScreenState> _state;
    QList<MailGameScreenState::AntAsk> _asks;
    QList<Promise<int>> _answers;
    qint64 _game = 0;

    const MailGameScreenState::Data& d() const { return _state->data(); }
    MailGameScreenState& s() { return *_state; }
    QString last() const { return _asks.isEmpty() ? QString() : _asks.last().text; }
    void answer(int button) { _answers.takeFirst().resolve(button); }

    // The member's board opened on the started turn (black), the snapshot read.
    bool open(std::optional<MailMoveDraft> draft = std::nullopt)
    {
        const auto start = awaitOutcome(_mail.me->start(_game, 1));
        if (!start || !start->ok())
            return false;
        MailGameArgs args;
        args.client = _mail.me.get();
        args.gameId = _game;
        args.colour = 1;
        args.myName = kAntMe;
        args.opponentName = kAntOther;
        args.roomKind = u"friendly"_s;
        args.draft = draft;
        // Every countdown answers yes.
        _state = std::make_unique<MailGameScreenState>(
            args, [](const confirm_actions::ConfirmAsk&) { return Pending<ConfirmResult>::resolved({true, 0}); });
        _state->setAsk([this](const MailGameScreenState::AntAsk& ask) {
            _asks << ask;
            _answers << Promise<int>();
            return _answers.last().pending();
        });
        _state->start();
        return QTest::qWaitFor([&] { return d().snapshot.has_value() && !d().rankLabels.isEmpty(); });
    }
    // A move decided and kept (it meets no line), the editor opened.
    bool editing(Pt move = {8, 8})
    {
        s()._decideMove(move, 3, std::nullopt);
        if (!QTest::qWaitFor([&] { return d().pendingMove.has_value(); }))
            return false;
        s()._openAntMode();
        return d().antEditing;
    }
    // A fresh line of these items.
    void line(const QList<Pt>& points)
    {
        while (!d().currentLine.isEmpty())
            s()._antUndo();
        taps(points);
    }
    void taps(const QList<Pt>& points)
    {
        for (const Pt& p : points) {
            if (p == kAntPass)
                s()._antPass();
            else
                s()._antTap(p);
        }
    }
    bool ended()
    {
        const auto done = awaitOutcome(s()._antEndPanel());
        return done && done->ok();
    }
    Json checkBody(int i) const
    {
        const QList<QByteArray>& bodies = _mail.service->mailGames().checks().bodies();
        return i < bodies.size() ? kvjson::parse(QByteArrayView(bodies.at(i))) : Json();
    }

private slots:
    void init()
    {
        QVERIFY(_mail.start(kAntMe));
        _game = _mail.service->mailGames().create(kAntMe, kAntOther, 9, 6.5, u"friendly"_s);
        _asks.clear();
        _answers.clear();
    }
    void cleanup()
    {
        _state.reset();
        _mail.stop();
    }

    // Without a pending move the editor does not open; with one, taps number the line
    // in turn, a line stone selects and deselects, a stone of the game is refused.
    void numbering()
    {
        QVERIFY(_mail.service->mailGames().stage(_game, kvjson::parse(QByteArrayView(R"({"moves":[[0,0],[1,1]]})"))));
        QVERIFY(open());
        QVERIFY(!s()._antOpenEnabled());
        s()._openAntMode();
        QVERIFY(!d().antEditing);
        QVERIFY(editing());
        s()._antTap(kA);
        QCOMPARE(d().message, u"予想手を置きました→次は自分の応手をタップ"_s);
        QCOMPARE(s()._antBoard().board.at(kA.x + 9 * kA.y), 2);
        s()._antTap(kB);
        QCOMPARE(d().message, u"応手を置きました→次の予想手、または[保存]"_s);
        QCOMPARE(s()._antBoard().board.at(kB.x + 9 * kB.y), 1);
        s()._antTap(kA);
        QCOMPARE(d().selectedIndex, 0);
        QCOMPARE(d().message, u"1手目を選択しました（[変化]でこの手以降を消去して変化図を作成）"_s);
        s()._antTap(kA);
        QCOMPARE(d().selectedIndex, std::nullopt);
        QCOMPARE(d().message, u"選択を解除しました"_s);
        s()._antTap({1, 1});
        QCOMPARE(d().message, u"すでに石があります"_s);
        QCOMPARE(d().currentLine, (QList<Pt>{kA, kB}));
        s()._antUndo();
        QCOMPARE(d().currentLine, QList<Pt>{kA});
        QCOMPARE(d().message, u"一手戻しました"_s);
    }

    // A ko taken inside the line cannot be taken back at once.
    void koInsideLine()
    {
        // Black (me) at (3,4) (4,3) (4,5) (5,4); white at (6,4) (5,3) (5,5): white's
        // predicted (4,4) takes (5,4), and the member's answer there is a ko retake.
        QVERIFY(_mail.service->mailGames().stage(
            _game, kvjson::parse(QByteArrayView(R"({"moves":[[3,4],[6,4],[4,3],[5,3],[4,5],[5,5],[5,4],[8,0]]})"))));
        QVERIFY(open());
        QVERIFY(editing({0, 8}));
        s()._antTap({4, 4});
        QCOMPARE(s()._antBoard().board.at(5 + 9 * 4), 0);
        QCOMPARE(s()._antBoard().ko, 5 + 9 * 4);
        s()._antTap({5, 4});
        QVERIFY2(d().message.startsWith(u"着手できません："_s) && d().message.size() > 8, qPrintable(d().message));
        QCOMPARE(d().currentLine.size(), 1);
    }

    // After a pending pass a first pass stops the line at once; it saves with one item,
    // and taps then are refused.
    void stopAfterPass()
    {
        QVERIFY(open());
        s()._doPass();
        QTRY_VERIFY(d().pendingPass);
        s()._openAntMode();
        QVERIFY(d().antEditing);
        s()._antPass();
        QCOMPARE(d().message, u"両者連続パス＝想定図の対局停止です（[保存]で保存できます。この先の想定着手は入れられません）"_s);
        s()._antTap(kC);
        QCOMPARE(d().message, u"両者連続パスで対局停止しています（この先の想定着手は入れられません）"_s);
        s()._antSave();
        QCOMPARE(d().antSlots.size(), 1);
        s()._loadSlot(1);
        s()._antErase();
        line({kA, kB});
        s()._antSave();
        QVERIFY(ended());
        QCOMPARE(checkBody(0).dump(), R"({"lines":[[[4,4],[5,5]]],"root_after_pass":true})");
        QCOMPARE(d().message, u"想定図1本をパスに添付します（[終了]で送信箱の「未送信」の行へ戻ります）"_s);
    }

    // After a pending move [A, pass, pass] stops and saves with its odd length; an odd
    // line without the stop does not save.
    void stopAfterMove()
    {
        QVERIFY(open());
        QVERIFY(editing());
        taps({kA, kAntPass});
        QCOMPARE(d().message, u"応手にパスを置きました→次の予想手、または[保存]"_s);
        s()._antPass();
        QCOMPARE(d().message, u"両者連続パス＝想定図の対局停止です（[保存]で保存できます。この先の想定着手は入れられません）"_s);
        s()._antSave();
        QCOMPARE(d().antSlots.size(), 1);
        line({});
        s()._antPass();
        QCOMPARE(d().message, u"予想手にパスを置きました→次は自分の応手をタップ（または[パス]）"_s);
        line({kB, kC, kD});
        s()._antSave();
        QCOMPARE(d().message, u"手順は予想手と応手の対で終える必要があります（偶数手。例外＝両者連続パスの対局停止で終わる手順）"_s);
        QCOMPARE(d().antSlots.size(), 1);
    }

    // Limits: a ninth item, a pass on eight items, a ninth slot.
    void limits()
    {
        QVERIFY(open());
        QVERIFY(editing());
        for (int i = 0; i < 8; ++i)
            s()._antTap({i, 0});
        s()._antTap({0, 2});
        QCOMPARE(d().message, u"想定図は最大8手先まで、8図まで作成できます。"_s);
        s()._antPass();
        QCOMPARE(d().message, u"想定図は最大8手先までです"_s);
        for (int slot = 0; slot < 8; ++slot) {
            line({{slot, 4}, {slot, 5}});
            s()._antSave();
        }
        QCOMPARE(d().antSlots.size(), 8);
        line({{8, 4}, {8, 5}});
        s()._antSave();
        QCOMPARE(d().message, u"想定図は最大8本までです（番号をタップ→[消去]で減らせます）"_s);
    }

    // Save, load, erase and refill: the freed slot 2 takes the new line, the check sends
    // the slots by number, and the end attaches them.
    void slotsAndCheck()
    {
        QVERIFY(open());
        QVERIFY(editing());
        const QList<QList<Pt>> lines{{kA, kB}, {kC, kD}, {kX, {7, 7}}};
        for (const QList<Pt>& points : lines) {
            line(points);
            s()._antSave();
        }
        QCOMPARE(d().message, u"No.3 に保存（保存3本／最大8本）。盤面はそのまま＝[変化]で途中からの変化図を作成できます"_s);
        s()._loadSlot(2);
        QCOMPARE(d().currentLine, lines.at(1));
        QCOMPARE(d().message, u"No.2 を読込みました（[一手戻す]で編集・[消去]で削除・[保存]で空き番号へ保存）"_s);
        s()._antErase();
        QCOMPARE(d().message, u"No.2 を消去しました（盤の手順はそのまま編集・保存できます）"_s);
        s()._antUndo();
        s()._antTap({0, 6});
        s()._antSave();
        QCOMPARE(d().selectedSlot, 2);
        QVERIFY(ended());
        QVERIFY(!d().antEditing);
        QCOMPARE(d().message, u"想定図3本を着手に添付します（[終了]で送信箱の「未送信」の行へ戻り、[送信]で送られます）"_s);
        QCOMPARE(checkBody(0).dump(), R"({"lines":[[[4,4],[5,5]],[[2,2],[0,6]],[[3,3],[7,7]]]})");
        const MailGameScreenState::Exit exit = s()._exitScreen();
        QVERIFY(exit.leave && exit.row);
        QCOMPARE(exit.row->anticipation->size(), 3);
        QCOMPARE(exit.row->anticipation->at(1), (QList<Pt>{kC, {0, 6}}));
    }

    // The clash dialogs walk the slots in the order they were filled: [A, B] clashes
    // with slots 1 and 2, slot 2 filled first, and names slot 2.
    void clashes()
    {
        QVERIFY(open());
        QVERIFY(editing());
        line({kA, kX});
        s()._antSave();
        taps({kC, kD});
        s()._antSave();
        QCOMPARE(d().antSlots.size(), 2);
        s()._loadSlot(1);
        s()._antErase();
        s()._antSave();  // [A, X] again, into slot 1, now after slot 2
        QCOMPARE(d().selectedSlot, 1);
        s()._antSave();
        QCOMPARE(last(), u"同じ手順の想定図がすでに存在します No = 1"_s);
        answer(0);
        line({kA, kB});
        s()._antSave();
        QCOMPARE(_asks.last(), (MailGameScreenState::AntAsk{u"メッセージウィンドウ"_s,
                                                            u"最後の想定着手のみ異なる想定図が存在します No = 2"_s,
                                                            {u"Ok"_s}, false}));
        QCOMPARE(d().antSlots.size(), 2);
    }

    // A variation cut: at once on a saved line; on an unsaved one after the question,
    // which may also keep the line.
    void variations()
    {
        QVERIFY(open());
        QVERIFY(editing());
        taps({kA, kB, kC, kD});
        s()._antSave();
        s()._antTap(kC);
        s()._antVariationBtn();
        QVERIFY(_asks.isEmpty());
        QCOMPARE(d().currentLine, (QList<Pt>{kA, kB}));
        QCOMPARE(d().message, u"3手目以降を消去しました（続きの番号から変化図を作成できます）"_s);
        taps({kX, kD});
        s()._antTap(kX);
        s()._antVariationBtn();
        QCOMPARE(last(), u"変化図が未保存ですので消去されますが、よろしいですか？"_s);
        QVERIFY(_asks.last().warn);
        answer(0);
        QTRY_COMPARE(d().message, u"消去をやめました（手順はそのままです）"_s);
        QCOMPARE(d().currentLine.size(), 4);
        s()._antVariationBtn();
        answer(1);
        QTRY_COMPARE(d().currentLine, (QList<Pt>{kA, kB}));
    }

    // The end: an unsaved line asks first (いいえ keeps everything); a refusal of the
    // check shows its dialog, its line, then the question on attaching nothing.
    void endRefused_data()
    {
        QTest::addColumn<int>("choice");
        QTest::newRow("cancel: the editor stays") << 0;
        QTest::newRow("save without lines") << 1;
    }
    void endRefused()
    {
        QFETCH(int, choice);
        QVERIFY(open());
        QVERIFY(editing());
        taps({kA, kB});
        s()._antSave();
        taps({kC, kD});
        Pending<std::monostate> end = s()._antEndPanel();
        QTRY_COMPARE(last(), kAntUnsaved);
        answer(0);
        QVERIFY(awaitOutcome(end));
        QVERIFY(d().antEditing);
        QCOMPARE(d().currentLine.size(), 4);

        _mail.service->mailGames().checks().refuse(409, u"想定図の矛盾：同じ予想に応手が2通りです"_s);
        end = s()._antEndPanel();
        answer(1);  // discard the unsaved line
        QTRY_COMPARE(_asks.size(), 3);
        QCOMPARE(_asks.last().title, u"矛盾あり・読込できません"_s);
        QCOMPARE(last(), u"想定図の矛盾：同じ予想に応手が2通りです"_s);
        answer(0);
        QTRY_COMPARE(last(), kAntNoAttach);
        QCOMPARE(d().message, u"想定図に矛盾：想定図の矛盾：同じ予想に応手が2通りです"_s);
        answer(choice);
        QVERIFY(awaitOutcome(end));
        QCOMPARE(d().antEditing, choice == 0);
        QCOMPARE(d().antSlots.isEmpty(), choice == 1);
        QCOMPARE(d().pendingLines, std::nullopt);
        QCOMPARE(d().currentLine, QList<Pt>{});
    }

    // No answer to the check ends the end step silently: editor open, nothing changed.
    void endUnanswered()
    {
        QVERIFY(open());
        QVERIFY(editing());
        taps({kA, kB});
        s()._antSave();
        _mail.service->faults().script(kAntCheckPath, Fault::never());
        const Pending<std::monostate> end = s()._antEndPanel();
        QTRY_COMPARE(_mail.service->faults().count(kAntCheckPath), 1);
        _mail.clock->advance(60'000);
        QVERIFY(awaitOutcome(end));
        QVERIFY(_asks.isEmpty());
        QVERIFY(d().antEditing);
        QCOMPARE(d().antSlots.size(), 1);
        QCOMPARE(d().message, u"No.1 に保存（保存1本／最大8本）。盤面はそのまま＝[変化]で途中からの変化図を作成できます"_s);
        // A late answer then attaches the line.
        _mail.service->faults().script(kAntCheckPath, Fault::late(1000));
        const Pending<std::monostate> again = s()._antEndPanel();
        QTRY_COMPARE(_mail.service->faults().count(kAntCheckPath), 2);
        _mail.clock->advance(1000);
        QVERIFY(awaitOutcome(again));
        QVERIFY(!d().antEditing);
        QCOMPARE(d().pendingLines->size(), 1);
    }

    // With no slot saved the end closes the editor and drops lines attached before.
    void endWithoutSlots()
    {
        QVERIFY(open());
        QVERIFY(editing());
        taps({kA, kB});
        s()._antSave();
        QVERIFY(ended());
        QCOMPARE(d().pendingLines->size(), 1);
        s()._openAntMode();
        s()._loadSlot(1);
        s()._antErase();
        while (!d().currentLine.isEmpty())
            s()._antUndo();
        QVERIFY(ended());
        QVERIFY(!d().antEditing);
        QCOMPARE(d().pendingLines, std::nullopt);
        QCOMPARE(d().message, QString());
        QCOMPARE(_mail.service->mailGames().checks().bodies().size(), 1);
    }

    // The numbers painted: stones of the line only, the selected one red; a pass, a point
    // off the board or a board that is not size × size long paints nothing there.
    void numbers_data()
    {
        using mail_game_core::AntNumber;
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<Pt>>("items");
        QTest::addColumn<QList<AntNumber>>("numbers");
        const AntNumber one{{1, 0}, 1, mail_game_core::kAntNumberOnWhite};
        const AntNumber two{{2, 0}, 2, mail_game_core::kAntNumberSelected};
        QTest::newRow("stones") << 3 << QList<Pt>{{1, 0}, {2, 0}} << QList<AntNumber>{one, two};
        QTest::newRow("a pass and an empty point")
            << 3 << QList<Pt>{{1, 0}, kAntPass, {0, 2}} << QList<AntNumber>{one};
        QTest::newRow("off the board") << 3 << QList<Pt>{{3, 0}, {0, -1}, {-5, 9}, {1, 0}}
                                       << QList<AntNumber>{{{1, 0}, 4, mail_game_core::kAntNumberOnWhite}};
        QTest::newRow("a board of another length") << 4 << QList<Pt>{{1, 0}} << QList<AntNumber>{};
    }
    void numbers()
    {
        QFETCH(int, size);
        QFETCH(QList<Pt>, items);
        QFETCH(QList<mail_game_core::AntNumber>, numbers);
        // White at (1, 0), black at (2, 0) on a 3 × 3 board; item 2 selected.
        const QList<int> board{0, 2, 1, 0, 0, 0, 0, 0, 0};
        QCOMPARE(mail_game_core::antNumbers(size, board, items, 1), numbers);
    }

    // A queued row reopened from the mail room opens the editor with its lines loaded; a
    // slot loaded makes them unchecked, so the end checks them again before handing them
    // back with the move.
    void reopenedRow()
    {
        MailMoveDraft row;
        row.gameId = _game;
        row.color = 1;
        row.x = 8;
        row.y = 8;
        row.seconds = 12;
        row.anticipation = MailLines{{kA, kB}, {kC, kD}};
        row.opponent = kAntOther;
        QVERIFY(open(row));
        QVERIFY(d().antEditing);
        QVERIFY(d().linesLoaded);
        QCOMPARE(d().antSlots.size(), 2);
        s()._loadSlot(2);
        QCOMPARE(d().currentLine, (QList<Pt>{kC, kD}));
        QVERIFY(!d().linesLoaded);
        QVERIFY(ended());
        QCOMPARE(checkBody(0).dump(), R"({"lines":[[[4,4],[5,5]],[[2,2],[6,6]]]})");
        const MailGameScreenState::Exit exit = s()._exitScreen();
        QVERIFY(exit.row);
        QCOMPARE(exit.row->seconds, 12);
        QCOMPARE(*exit.row->anticipation, (MailLines{{kA, kB}, {kC, kD}}));
    }
};

KORVANE_TEST(TestMailGameAnt)
#include "test_mail_game_ant.moc"
