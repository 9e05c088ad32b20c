/*
 * Checks how ReviewScreenState turns menu choices and typed text into feed lines, comments and
 * room messages. The offline tests build a ComposerRig, whose menu hook answers at once from a
 * preset choice; the room tests join a live study on a local service and compare the frames it has
 * received. Both set the state's fields directly, call one entry point such as _submitComposer or
 * _openPredMenu, let events run, then read the feed, the notice or the frames. Menu results and
 * room answers arrive through the event loop, so a check made before spinEvents or waitUntil would
 * see the old state.
 */
#include "net/study/kv_review.h"
#include "review_fixture.h"
#include "study_page_fixture.h"
#include "support/dialog_probe.h"
#include "support/settle.h"
#include "support/study_rig.h"
#include "support/test_registry.h"
#include "study_state_fixture.h"
#include "ui/study/review_screen_state.h"
#include "util/store/env_settings_global.h"
#include "util/store/game_env_settings.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A local study whose predicate menu answers `choice`.
struct ComposerRig {
    // Read when the menu opens, not when the rig is built, so a test may set it after
    // construction. Left unset, the menu resolves with no choice.
    std::optional<KtPredChoice> choice;
    int predMenus = 0;
    std::unique_ptr<ReviewScreenState> state;

    // initState runs before the prepared session, moves and cursor are put in, so the tests start
    // from the prepared study and not from what initState leaves. The session is moved out of
    // `made`, which ends with this constructor.
    explicit ComposerRig(ReviewScreenArgs args = {})
    {
        args.uid = u"太郎"_s;
        ReviewScreenHooks hooks;
        // The hook keeps the rig's address, so a rig must stay where it was built for as long as
        // its state lives.
        hooks.predMenu = [this](const QList<Json>&) {
            ++predMenus;
            return Pending<std::optional<KtPredChoice>>::resolved(choice);
        };
        auto made = studyState(args);
        state = std::make_unique<ReviewScreenState>(made->args(), hooks);
        state->initState();
        state->_sess = std::move(made->_sess);
        state->_realMoves = made->_realMoves;
        state->_cursor = made->_cursor;
    }

    // The key follows the shown line and move, for example "R:12" at move 12 of the real game, so
    // changing _theme or _cursor changes which lines this returns. A key without lines gives an
    // empty list.
    QStringList feed() const { return state->_feedLines.value(state->_feedKey()); }
};

}  // namespace

// Qt Test runs init and cleanup around every row of a _data table, so each row gets its own
// service and game.
class TestReviewComposer : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<GameLinkRig> _rig;
    QString _game;

    StudySide& studies() { return _rig->service->studies(); }

    // A started room study of the rig's game for its black player with these grants.
    std::unique_ptr<ReviewScreenState> roomState(const StudyGrants& grants, ReviewScreenHooks hooks = {})
    {
        // The grants are set before the state connects, so they already hold when the member
        // joins.
        studies().setGrants(_game, _rig->black.name, grants);
        ReviewScreenArgs args;
        args.size = 9;
        args.kentouUrl = studyUrl(*_rig);
        args.gid = _game;
        args.uid = _rig->black.name;
        args.loginToken = _rig->blackToken;
        args.phase = u"post"_s;
        auto state = std::make_unique<ReviewScreenState>(std::move(args), std::move(hooks));
        state->initState();
        // A timeout gives a null pointer because QVERIFY cannot be used in a function that returns
        // a value; callers have to check the result before using it.
        if (!waitUntil([&] { return state->_client->role() == u"join"; }))
            return nullptr;
        return state;
    }

    // The types of the room's frames from `from` on, with their bodies for the comment.
    QStringList roomFrames(qsizetype from)
    {
        QStringList out;
        // `from` is the number of frames counted just before the action under test, so earlier
        // traffic is left out.
        for (const QString& frame : studies().received(_game).mid(from)) {
            const Json message = kvjson::parse(frame);
            const QString type = kvjson::stringOr(message, "type");
            // Texts are kept whole, an op is reduced to its body, and other frames to their type.
            // Touch and join frames are dropped, so exact comparisons do not depend on whether one
            // happens to arrive.
            if (type == u"set_comment" || type == u"kaiwa" || type == u"set_ref_comment")
                out << frame;
            else if (type == u"op")
                out << kvjson::toQString(kvjson::dump(message["op"]));
            else if (type != u"touch" && type != u"join")
                out << type;
        }
        return out;
    }

private slots:
    void init()
    {
        // The settings are global and modes() changes them; without this reset its values would
        // reach the tests that run after it.
        gEnvSettings() = GameEnvSettings();
        _rig = std::make_unique<GameLinkRig>();
        QVERIFY(_rig->listening);
        _game = _rig->newGame();
    }
    // Runs after a failed test too. The states are locals of the tests and are gone by now, so
    // none outlives the service it talks to.
    void cleanup() { _rig.reset(); }

    // The predicate menu's sentence: subject from the selection, the phrase and the
    // ending of the stance, posted at once in mode 0.
    void sentences_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<int>("stance");
        QTest::addColumn<QString>("line");
        // The stance picks the ending: 0 states (です), 1 gives an opinion (と思います), 2 asks (ですか？).
        // Here moves 12 and 15 with stance 1 give "１２～１５は" + "好手" + "と思います。", with the numbers in
        // full width.
        QTest::newRow("range opinion") << "range" << "◎" << "好手" << 1 << "太郎：１２～１５は好手と思います。";
        QTest::newRow("punct assertion") << "punct" << "" << "定石" << 0 << "太郎：３、７は定石です。";
        // A phrase that already ends in ？ or 。 gets no ending, whatever the stance: this row has
        // stance 0, the next one 2.
        QTest::newRow("already asks") << "range" << "？" << "本当に成立？" << 0 << "太郎：１２～１５は本当に成立？";
        QTest::newRow("already stops") << "range" << "" << "一局。" << 2 << "太郎：１２～１５は一局。";
        // The marks are selected as b, a, d and read a～d, from the lowest to the highest label
        // though c is not marked. The capitals C, A come out sorted as a list.
        QTest::newRow("small letters") << "letters" << "" << "急所" << 0 << "太郎：a～dは急所です。";
        QTest::newRow("capitals") << "capitals" << "" << "候補" << 2 << "太郎：A、Cは候補ですか？";
        // The particle is が for a trial line with a phrase from ◎, and は for the same trial with
        // one from ？. ◎ alone does not decide it, since the first row has ◎ over a range and keeps
        // は.
        QTest::newRow("trial good") << "trial" << "◎" << "好手" << 0 << "太郎：１～３が好手です。";
        QTest::newRow("trial doubt") << "trial" << "？" << "疑問" << 0 << "太郎：１～３は疑問です。";
        QTest::newRow("nothing: typed text and は") << "typed" << "" << "急所" << 0 << "太郎：黒のツケは急所です。";
        QTest::newRow("inserted circle") << "circle" << "" << "弱点" << 0 << "太郎：○が弱点です。";
    }
    void sentences()
    {
        QFETCH(QString, setup);
        QFETCH(QString, folder);
        QFETCH(QString, phrase);
        QFETCH(int, stance);
        QFETCH(QString, line);
        ComposerRig rig;
        ReviewScreenState& s = *rig.state;
        s._stance = stance;
        // The folder is the first step of a two-step path, so the ◎ and ？ rows hold only if the
        // first step is looked at and not just the last one.
        rig.choice = KtPredChoice{folder.isEmpty() ? QStringList{} : QStringList{folder, u"何か"_s}, phrase};
        if (setup == u"range" || setup == u"punct") {
            s._sel.kind = setup;
            // In the punct case the later move is clicked first, 7 then 3, and the line must still
            // read "３、７".
            s._sel.leftClick(setup == u"range" ? 12 : 7);
            s._sel.leftClick(setup == u"range" ? 15 : 3);
        } else if (setup == u"letters" || setup == u"capitals") {
            const QStringList labels = setup == u"letters" ? QStringList{u"b"_s, u"a"_s, u"d"_s} : QStringList{u"C"_s, u"A"_s};
            for (int i = 0; i < labels.size(); ++i) {
                // A selected mark is only a point number; its label comes from the layer of the
                // current position, so both have to be filled.
                s._layerOf(s._posKey()).insert(60 + i, KtMark{u"LB"_s, labels[i]});
                s._markSel.insert(60 + i);
            }
            s._markSelKind = u"lb"_s;
        } else if (setup == u"trial") {
            s._trialActive = true;
            s._trialParent = u"R"_s;
            // The trial starts after move 4, yet its three stones are named １～３: the sentence
            // counts from the trial's first stone, not from the game's.
            s._trialFrom = 4;
            s._trial = {Json::array({"B", 0, 8}), Json::array({"W", 1, 8}), Json::array({"B", 2, 8})};
            s._insKind = u"moves"_s;
        } else if (setup == u"typed") {
            s._composer = u"黒のツケ"_s;
        } else if (setup == u"circle") {
            s._insKind = u"CR"_s;
        }
        s._openPredMenu(s._sectionForSel());
        spinEvents();
        QCOMPARE(rig.predMenus, 1);
        // With an empty feed the index is -1, for which value() gives an empty string, so a
        // missing line fails the comparison and does not crash.
        QCOMPARE(rig.feed().value(rig.feed().size() - 1), line);
        // Everything selected or inserted is forgotten, the composer starts anew.
        QVERIFY(s._sel.numbers().isEmpty() && s._markSel.isEmpty() && !s._insKind);
        QCOMPARE(s._composer, QString());
    }

    // The text modes after an edit with a selection of moves 12 to 15: 0 and 1 open the
    // menu (0 posts, 1 fills the field), 2 fills the field with the subject, 3 opens
    // nothing. A choice of mode lasts for one line taken.
    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("menus");
        QTest::addColumn<QString>("composer");
        QTest::addColumn<int>("lines");
        QTest::newRow("0 posts") << 0 << 1 << "" << 1;
        QTest::newRow("1 appends") << 1 << 1 << "前置き１２～１５は好手と思います。" << 0;
        // Mode 1 keeps the typed 前置き and appends to it, while mode 2 replaces it with the subject
        // alone.
        QTest::newRow("2 subject") << 2 << 0 << "１２～１５は" << 0;
        QTest::newRow("3 nothing") << 3 << 0 << "前置き" << 0;
    }
    void modes()
    {
        QFETCH(int, mode);
        QFETCH(int, menus);
        QFETCH(QString, composer);
        QFETCH(int, lines);
        // These differ from the stance form and, in the first three rows, the mode given to the
        // state below, so a return to the settings can be told from values that never changed.
        gEnvSettings().mode = 3;
        gEnvSettings().stancePlain = true;
        ComposerRig rig;
        ReviewScreenState& s = *rig.state;
        s._txtMode = mode;
        s._stance = 1;
        s._stancePlain = false;
        s._composer = u"前置き"_s;
        rig.choice = KtPredChoice{{u"◎"_s}, u"好手"_s};
        // The kind of selection is left at its default, under which two clicks name a range.
        s._sel.leftClick(12);
        s._sel.leftClick(15);
        s._autoMenu();
        spinEvents();
        QCOMPARE(rig.predMenus, menus);
        QCOMPARE(s._composer, mode == 0 ? QString() : composer);
        QCOMPARE(rig.feed().size(), lines);
        if (lines) {
            // With a selection the typed text goes in front of the sentence. Without one, as in
            // the "typed" row of sentences(), it serves as the subject.
            QCOMPARE(rig.feed().value(0), u"太郎：前置き１２～１５は好手と思います。"_s);
            // Taken: back to the settings.
            QCOMPARE(s._txtMode, 3);
            QVERIFY(s._stancePlain);
        }
    }

    // The agree and disagree menus: each level opens over the one before, which stays
    // shown beneath it. A level dismissed leaves the one below open; the third level's
    // phrase closes it, then each level below in turn, and is posted once, as it stands;
    // the first level dismissed posts nothing.
    void stanceMenus_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("agree") << "賛成" << "やや賛成" << "初見解" << "見事と思います";
        QTest::newRow("disagree") << "反対" << "大反対" << "賛成見解に反対" << "無理があると思います";
    }
    void stanceMenus()
    {
        QFETCH(QString, kind);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, phrase);
        const std::unique_ptr<KvNavigator> navigator = reviewNavigator(QSize(1000, 760));
        ReviewScreenArgs args;
        args.size = 9;
        args.board = QList<int>(81, 0);
        args.gid = _game;
        args.uid = _rig->black.name;
        ReviewScreen* screen = pushReview(*navigator, *_rig->clock, std::move(args));
        // Advancing the clock by 0 lets work that is already due run without any time passing for
        // the study.
        const auto frame = [&] {
            spinEvents();
            _rig->clock->advance(0);
        };
        frame();
        const auto feed = [&] { return screen->state()._feedLines.value(screen->state()._feedKey()); };
        // The open levels, lowest first: each title, and whether it is shown.
        const auto levels = [&] {
            QStringList out;
            // Only open dialogs count, so one that has closed but is still a child of the
            // navigator is left out.
            for (KvDialog* dialog : navigator->findChildren<KvDialog*>(Qt::FindDirectChildrenOnly))
                if (dialog->isOpen())
                    out << dialog->findChild<QLabel*>()->text() + (dialog->isVisible() ? u""_s : u" (hidden)"_s);
            return out;
        };
        const auto top = [&] {
            // The last open dialog is the top one: Qt adds new children at the end of the list,
            // and raising a widget moves it there.
            KvDialog* last = nullptr;
            for (KvDialog* dialog : navigator->findChildren<KvDialog*>(Qt::FindDirectChildrenOnly))
                if (dialog->isOpen())
                    last = dialog;
            return last;
        };
        const auto choose = [&](const QString& row) {
            QPushButton* button = dialogButton(top(), row);
            // A failure here leaves only this lambda; the test goes on, with the failure recorded.
            QVERIFY2(button, qPrintable(row));
            QTest::mouseClick(button, Qt::LeftButton);
            frame();
        };
        // A tap on the barrier beside the top level's card.
        const auto dismiss = [&] {
            // The dialog's own area includes the barrier, so a click near its corner lands beside
            // the card.
            QTest::mouseClick(top(), Qt::LeftButton, {}, QPoint(4, 4));
            frame();
        };
        // Rows that open a further level end in this mark; rows that post a phrase do not, which
        // is checked at the third level below.
        const QString chevron = u"　›"_s;

        QTest::mouseClick(studyButton(screen, kind), Qt::LeftButton);
        frame();
        QCOMPARE(levels(), QStringList{kind});
        choose(first + chevron);
        QCOMPARE(levels(), (QStringList{kind, first}));
        // The upper level is the one a tap in the middle of the window reaches.
        QWidget* hit = navigator->childAt(navigator->rect().center());
        QVERIFY(hit == top() || top()->isAncestorOf(hit));
        dismiss();
        QCOMPARE(levels(), QStringList{kind});

        choose(first + chevron);
        choose(second + chevron);
        QCOMPARE(levels(), (QStringList{kind, first, second}));
        QVERIFY(!dialogButton(top(), phrase + chevron));
        dismiss();
        QCOMPARE(levels(), (QStringList{kind, first}));
        QVERIFY(feed().isEmpty());

        choose(second + chevron);
        // Clicked without choose(), whose frame() would already close the lower levels and hide
        // the state in between.
        QTest::mouseClick(dialogButton(top(), phrase), Qt::LeftButton);
        // The third level closes first; the ones below follow it.
        QCOMPARE(levels(), (QStringList{kind, first}));
        frame();
        QCOMPARE(levels(), QStringList());
        QCOMPARE(feed(), QStringList{_rig->black.name + u"："_s + phrase});

        QTest::mouseClick(studyButton(screen, kind), Qt::LeftButton);
        frame();
        QCOMPARE(levels(), QStringList{kind});
        dismiss();
        QCOMPARE(levels(), QStringList());
        QCOMPARE(feed().size(), 1);
        // Disposed while the navigator and the rig's clock still exist.
        screen->state().dispose();
    }

    // The predicate menu never opens on a section the book lacks; "?" asks the doubts'
    // section.
    void sections()
    {
        ComposerRig rig;
        rig.choice = KtPredChoice{{}, u"好手"_s};
        rig.state->_openPredMenu(u"ない節"_s);
        spinEvents();
        QCOMPARE(rig.predMenus, 0);
        rig.state->_openStanceMenu(u"?"_s);
        spinEvents();
        QCOMPARE(rig.predMenus, 1);
        // With nothing selected and nothing typed the subject is empty, so the line begins with
        // the bare particle.
        QCOMPARE(rig.feed(), QStringList{u"太郎：は好手と思います。"_s});
    }

    // Offline: a line on a reference line becomes its node's comment; one on the real
    // game the move's comment; during a trial it stays in the feed only.
    void offlineComments()
    {
        ComposerRig rig;
        ReviewScreenState& s = *rig.state;
        s._theme = u"v2"_s;
        s._submitComposer(u"  白がよい  "_s);
        // Text is trimmed before it is posted, and a line of blanks adds nothing: the comment
        // checked next still holds one line.
        s._submitComposer(u"   "_s);
        QCOMPARE(s._sess.tree.node(u"v2"_s)->comment, u"太郎：白がよい"_s);
        s._theme = u"R"_s;
        s._cursor = 12;
        s._submitComposer(u"一"_s);
        s._submitComposer(u"二"_s);
        // The comment is the whole feed of the move joined by line breaks, so the second line
        // extends the first and does not replace it.
        QCOMPARE(s._sess.comments.value(12), u"太郎：一\n太郎：二"_s);
        s._trialActive = true;
        s._trial = {Json::array({"B", 0, 8})};
        s._trialFrom = 12;
        s._submitComposer(u"三"_s);
        // The trial keeps the feed key of the move it starts from, so the third line joins the two
        // before it while the move's comment stays at two.
        QCOMPARE(s._feedLines.value(u"R:12"_s).size(), 3);
        QCOMPARE(s._sess.comments.value(12), u"太郎：一\n太郎：二"_s);
    }

    // In the room: the whole feed inside one edit, with the announced numbers; 会話 sends
    // the text alone; a watch-only member always chats.
    void roomPosts()
    {
        auto state = roomState({});
        QVERIFY(state);
        const qsizetype from = studies().received(_game).size();
        const qint64 cursor = state->_cursor;
        // Another member's line comes first because set_comment carries the full text; sending
        // only the new line would drop 花子's.
        state->_feedLines[state->_feedKey()] = QStringList{u"花子：黒よし"_s};
        state->_pendingShown = {3, 4};
        state->_submitComposer(u"同感"_s);
        // The result is not checked here: after a timeout the comparison below fails and shows the
        // frames that did arrive.
        waitUntil([&] { return roomFrames(from).size() >= 4; });
        const QString comment = uR"({"type":"set_comment","move_no":%1,"text":"花子：黒よし\n%2：同感"})"_s.arg(cursor).arg(_rig->black.name);
        // The comment and the shown numbers travel between acquire and confirm, so both are sent
        // while the right is held. The numbers 3 and 4 are then cleared and do not go out with the
        // next line.
        QCOMPARE(roomFrames(from),
                 (QStringList{u"acquire"_s, comment,
                              uR"({"act":"kt96","sub":"shown","by":"%1","key":"R:%2","nums":[3,4]})"_s.arg(_rig->black.name).arg(cursor),
                              u"confirm"_s}));
        QVERIFY(state->_pendingShown.isEmpty());

        const qsizetype chat = studies().received(_game).size();
        state->_toKaiwa = true;
        state->_submitComposer(u"こんにちは"_s);
        QVERIFY(waitUntil([&] { return !roomFrames(chat).isEmpty(); }));
        // Gives further frames a chance to arrive, so the comparison also shows that a chat line
        // takes no right and writes no comment.
        spinEvents();
        QCOMPARE(roomFrames(chat), QStringList{uR"({"type":"kaiwa","text":"こんにちは"})"_s});
    }

    // The refusals by right change only the notice.
    void refusals_data()
    {
        QTest::addColumn<bool>("watchOnly");
        QTest::addColumn<bool>("canKaiwa");
        QTest::addColumn<QString>("why");
        QTest::addColumn<bool>("canText");
        QTest::addColumn<bool>("menuOnly");
        QTest::addColumn<bool>("toKaiwa");
        QTest::addColumn<QString>("notice");
        // When chat is refused, the reason picks the notice: "room" gives this one, "member" the
        // one about free members.
        QTest::newRow("chat closed by the room") << false << false << "room" << true << false << true << "この対局室ではチャットを投稿できません";
        QTest::newRow("chat for members") << false << false << "member" << true << false << true << "自由会員の方は、チャットの閲覧だけでございます。";
        // toKaiwa is false, yet the chat notice appears: for a watch-only member the text is
        // routed to the chat before the rights are looked at.
        QTest::newRow("watch-only chats") << true << false << "member" << true << false << false << "自由会員の方は、チャットの閲覧だけでございます。";
        QTest::newRow("texts read-only") << false << true << "" << false << false << false << "自由会員の方は、検討文章の閲覧だけでございます。";
    }
    void refusals()
    {
        QFETCH(bool, watchOnly);
        QFETCH(bool, canKaiwa);
        QFETCH(QString, why);
        QFETCH(bool, canText);
        QFETCH(bool, menuOnly);
        QFETCH(bool, toKaiwa);
        QFETCH(QString, notice);
        StudyGrants grants;
        grants.watchOnly = watchOnly;
        grants.canKaiwa = canKaiwa;
        grants.kaiwaWhy = why;
        grants.canText = canText;
        grants.textMenuOnly = menuOnly;
        auto state = roomState(grants);
        QVERIFY(state);
        // roomState waits only for the join, so the grants may still be on their way; posting
        // earlier would test the defaults.
        QVERIFY(waitUntil([&] { return state->_watchOnly == watchOnly && state->_canKaiwa == canKaiwa && state->_canText == canText; }));
        const qsizetype from = studies().received(_game).size();
        state->_toKaiwa = toKaiwa;
        state->_postText(u"ひとこと"_s);
        QCOMPARE(state->_notice, notice);
        QVERIFY(state->_feedLines.value(state->_feedKey()).isEmpty());
        // A frame sent in spite of the refusal would need a moment to reach the service, so the
        // empty list is checked only after events have run.
        spinEvents();
        QCOMPARE(roomFrames(from), QStringList());
    }

    // A menu-only member: typing is refused, the menu's line is posted and held until the
    // room confirms it.
    void menuOnly()
    {
        StudyGrants grants;
        grants.canText = false;
        grants.textMenuOnly = true;
        ReviewScreenHooks hooks;
        hooks.predMenu = [](const QList<Json>&) {
            return Pending<std::optional<KtPredChoice>>::resolved(KtPredChoice{{u"◎"_s}, u"好手"_s});
        };
        auto state = roomState(grants, hooks);
        QVERIFY(state);
        QVERIFY(waitUntil([&] { return state->_textMenuOnly; }));
        // Mode 1 would leave the sentence in the field for editing, which this member may not do.
        // The effective mode is therefore 0, though the chosen one is still stored.
        state->_txtMode = 1;
        QCOMPARE(state->_txtModeEff(), 0);
        state->_submitComposer(u"自由文"_s);
        QCOMPARE(state->_notice, u"自由会員の方は、メニューで作る文だけを投稿できます。"_s);
        const qsizetype from = studies().received(_game).size();
        state->_openPredMenu(u"述語ー着手"_s);
        spinEvents();
        const QString line = _rig->black.name + u"：は好手と思います。"_s;
        QCOMPARE(state->_feedLines.value(state->_feedKey()).value(0), line);
        // Three frames and not the four of roomPosts(), since no shown numbers are waiting to be
        // announced.
        QVERIFY(waitUntil([&] { return roomFrames(from).size() == 3; }));
        QCOMPARE(roomFrames(from).value(2), u"confirm"_s);
        // The room's comment confirmed it: nothing is held any more.
        QVERIFY(waitUntil([&] { return !state->_menuPending; }));
    }

    // Picks: own lines and lines without an author never; a second tap unpicks; a feed
    // pick and a chat pick exclude each other; a changed line counts as none.
    void picks()
    {
        auto state = roomState({});
        QVERIFY(state);
        ReviewScreenState& s = *state;
        const QString me = _rig->black.name + u"：私の手"_s;
        // The author is what stands before the full-width colon: the first line is the member's
        // own, the second 花子's, and the third has no author.
        s._feedLines[s._feedKey()] = QStringList{me, u"花子：黒よし"_s, u"お知らせ"_s};
        s._kaiwaLines = {u"花子：やあ"_s, me};
        // Entry i belongs to chat line i, so a pick by index finds both the author and the text to
        // report.
        s._kaiwaPicks = {KvReportPick{u"花子"_s, u"やあ"_s}, KvReportPick{_rig->black.name, u"私の手"_s}};

        s._toggleFeedPick(0, me);
        s._toggleFeedPick(2, u"お知らせ"_s);
        s._toggleKaiwaPick(1);
        // Index 7 is past the two chat lines and has to be ignored.
        s._toggleKaiwaPick(7);
        QVERIFY(!s._feedPick && !s._kaiwaPicked);
        QVERIFY(!s._reportAsk());

        s._toggleKaiwaPick(0);
        QVERIFY(s._kaiwaPicked == 0);
        // The place tells the two sources apart: "kentou" for a chat line, "kentou_text" for a
        // line of the feed.
        QCOMPARE(s._reportAsk()->place, u"kentou"_s);
        QCOMPARE(s._reportAsk()->pick, (KvReportPick{u"花子"_s, u"やあ"_s}));
        s._toggleFeedPick(1, u"花子：黒よし"_s);
        QVERIFY(!s._kaiwaPicked);
        QVERIFY(s._feedPicked(1, u"花子：黒よし"_s));
        QCOMPARE(s._reportAsk()->place, u"kentou_text"_s);
        s._toggleKaiwaPick(0);
        QVERIFY(!s._feedPick);
        s._toggleFeedPick(1, u"花子：黒よし"_s);
        s._toggleFeedPick(1, u"花子：黒よし"_s);
        QVERIFY(!s._feedPick);

        s._toggleFeedPick(1, u"花子：黒よし"_s);
        // A pick holds by index and text together: index 1 still exists, but its text is now
        // another one, so nothing is left to report.
        s._feedLines[s._feedKey()][1] = u"花子：白よし"_s;
        QVERIFY(!s._feedPicked(1, u"花子：白よし"_s));
        QVERIFY(!s._reportAsk());
    }
};

KORVANE_TEST(TestReviewComposer)
#include "test_review_composer.moc"
