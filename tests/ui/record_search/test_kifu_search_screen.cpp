/*
 * Drives the game-record search page inside a test lobby with a scripted service and checks what
 * the user sees and what the service receives. A test typically enters the lobby, opens the page
 * from the tool bar, runs a search by name, then picks a returned record by its gid and opens it
 * in the replay screen. The service's request counters and scripted answers show whether a step
 * sent a request and how the page takes a failure. The row-press test needs none of this and works
 * on a bare list widget.
 */
#include "localservice/fault_script.h"
#include "support/dialog_probe.h"
#include "support/game_link_rig.h"
#include "support/test_registry.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/lobby/lobby_rig.h"
#include "ui/lobby/lobby_tool_bar.h"
#include "ui/record_search/kifu_search_list.h"
#include "ui/record_search/kifu_search_screen.h"
#include "ui/replay/replay_screen.h"
#include "ui/replay/replay_screen_state.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

// The helpers are static and the class has no fields, so tests share nothing: each one that needs
// a lobby builds its own rig. The order of the slots therefore does not matter.
class TestKifuSearchScreen : public QObject {
    Q_OBJECT
private:
    // The lobby's 棋譜 pushes the search page, which has its ladder.
    static KifuSearchScreen* openSearch(LobbyRig& rig)
    {
        QPushButton* button = rig.screen->toolBar()->button(u"棋譜"_s);
        if (!button || !button->isEnabled())
            return nullptr;
        // The page has to be pushed within the click itself, as the current page is read on the
        // next line without a wait.
        QTest::mouseClick(button, Qt::LeftButton);
        auto* page = qobject_cast<KifuSearchScreen*>(rig.navigator->currentPage());
        // The ladder is waited for because the page can be on top before its contents have
        // arrived. Null stands for a closed button, a wrong page or a ladder that never came.
        if (!page || !waitUntil([page] { return !page->ladder().isEmpty(); }))
            return nullptr;
        return page;
    }

    // Types the name, presses search and waits for the list of gids to differ from the one before.
    // A search that finds the same rows again, or finds nothing on a fresh page, therefore times
    // out and gives false, so successive calls need names with different results.
    static bool searchFor(KifuSearchScreen* page, const QString& name)
    {
        page->field(2)->setText(name);
        const QString before = gids(page);
        QTest::mouseClick(page->searchButton(), Qt::LeftButton);
        return waitUntil([page, before] { return gids(page) != before; });
    }

    // Joins the gids of the rows with commas as a fingerprint of the list. A row without a gid
    // still adds an empty part, so n rows give n - 1 commas. No result and an empty result both
    // give an empty string.
    static QString gids(KifuSearchScreen* page)
    {
        QStringList ids;
        if (page->result())
            for (const KifuEntry& e : page->result()->results)
                ids << e.gid.value_or(QString());
        return ids.join(u',');
    }

    // Needs a result, so call it after a successful search. A row without a gid matches nothing,
    // not even an empty string; -1 means no row has that gid.
    static int rowOf(KifuSearchScreen* page, const QString& gid)
    {
        for (qsizetype i = 0; i < page->result()->results.size(); ++i)
            if (page->result()->results[i].gid == gid)
                return int(i);
        return -1;
    }

private slots:
    // Rows are titled by kind and side; the button is closed without a kind.
    void rowsAndCount()
    {
        LobbyRig rig;
        QVERIFY(rig.enter());
        KifuSearchScreen* page = openSearch(rig);
        QVERIFY(page);
        // The blanks around the name must not keep its four records from being found.
        QVERIFY(searchFor(page, u" 鈴木 "_s));
        QCOMPARE(page->countText(), u"検索結果：4件"_s);
        QStringList titles;
        for (qsizetype i = 0; i < page->list()->rowCount(); ++i)
            titles << page->list()->titleOf(i);
        QVERIFY(titles.contains(u"正規（黒）  佐藤 対 鈴木"_s));
        QVERIFY(titles.contains(u"AI の判定図  鈴木 対 佐藤"_s));
        QVERIFY(page->list()->subtitleOf(0).endsWith(u"　19路"_s));
        for (const QString& kind : {u"正規"_s, u"終局案"_s, u"検討"_s})
            page->setKindChosen(kind, false);
        QVERIFY(!page->searchButton()->isEnabled());
    }

    // A chosen kind reads apart from one left out: their chips' fills differ clearly.
    void chosenKindsStandOut()
    {
        LobbyRig rig;
        QVERIFY(rig.enter());
        KifuSearchScreen* page = openSearch(rig);
        QVERIFY(page);
        page->setKindChosen(u"終局案"_s, false);
        // Renders the chip with that label and samples one pixel at mid-width, close to the top
        // edge, to get the fill rather than the label's glyphs.
        const auto fillOf = [page](const QString& label) {
            for (QPushButton* chip : page->findChildren<QPushButton*>())
                if (chip->text() == label) {
                    const QImage image = chip->grab().toImage();
                    return image.pixelColor(image.width() / 2, 3);
                }
            return QColor();
        };
        const QColor chosen = fillOf(u"棋譜（正規）"_s);
        const QColor left = fillOf(u"終局案図"_s);
        // An unfound label yields an invalid colour, whose components read as black; without this
        // check a missing chip could pass as a strong contrast.
        QVERIFY(chosen.isValid() && left.isValid());
        // The weights add up to 1, so black gives 0 and white 1. White against #808080 (about
        // 0.50) differs by 0.50 and passes; against #a0a0a0 (about 0.63) it differs by 0.37 and
        // fails.
        const auto luminance = [](const QColor& c) { return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF(); };
        QVERIFY2(std::abs(luminance(chosen) - luminance(left)) > 0.4,
                 qPrintable(chosen.name() + u" / "_s + left.name()));
    }

    // A press on a row's texts opens it as 鑑賞 does; while a record is fetched neither
    // reacts.
    void rowPresses()
    {
        KifuSearchList list;
        KifuEntry entry;
        entry.kind = u"正規"_s;
        entry.black = u"鈴木"_s;
        entry.white = u"佐藤"_s;
        list.setRows({entry, entry});
        list.resize(400, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy opened(&list, &KifuSearchList::rowOpened);
        // The rectangle is in viewport coordinates, which is why the clicks below go to the
        // viewport and not to the list. The second row is used so that the reported index, 1,
        // cannot be confused with a default 0.
        const QRect second = list.visualRect(list.model()->index(1, 0));
        const QPoint onTitle(second.left() + 20, second.center().y());
        const QPoint onButton(second.right() - 20, second.center().y());
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, onTitle);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, onButton);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.at(0).at(0).toInt(), 1);
        QCOMPARE(opened.at(1).at(0).toInt(), 1);
        list.setBusy(true);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, onTitle);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, onButton);
        // The spy still holds the two earlier signals, so an unchanged 2 means the busy list
        // emitted nothing.
        QCOMPARE(opened.size(), 2);
    }

    // A row without SGF asks once and reads 取得中… until the answer, which opens the
    // replay; an end figure has no handicap and shows its marks; a study opens as one.
    void openingRecords()
    {
        LobbyRig rig;
        QVERIFY(rig.enter());
        KifuSearchScreen* page = openSearch(rig);
        QVERIFY(page);
        QVERIFY(searchFor(page, u"鈴木"_s));
        const int figure = rowOf(page, u"9003"_s);
        QVERIFY(figure >= 0);
        const int views = rig.received(u"kifu_view"_s);
        page->_view(page->result()->results[figure]);
        // The second call comes while the first is still waiting and must be dropped; the request
        // counter below may rise by one only.
        page->_view(page->result()->results[figure]);
        QVERIFY(page->busy());
        QCOMPARE(page->list()->buttonText(), u"取得中…"_s);
        QVERIFY(waitUntil([&] { return !page->busy(); }));
        QCOMPARE(rig.received(u"kifu_view"_s), views + 1);
        auto* replay = qobject_cast<ReplayScreen*>(rig.navigator->currentPage());
        QVERIFY(replay);
        const ReplayScreenArgs& args = replay->state().args();
        QCOMPARE(args.header.handicap, 0);
        QCOMPARE(args.maMarks.size(), 1);
        QCOMPARE(args.sqMarks.size(), 1);
        QCOMPARE(args.comments.value(0), u"白の終局案"_s);
        QVERIFY(!args.aiRef);
        // The replay has to go before the next record is opened, or the wait for a ReplayScreen
        // would be met at once by this one.
        rig.navigator->pop();

        const int study = rowOf(page, u"9004"_s);
        page->_view(page->result()->results[study]);
        QVERIFY(waitUntil([&] { return qobject_cast<ReplayScreen*>(rig.navigator->currentPage()); }));
        replay = qobject_cast<ReplayScreen*>(rig.navigator->currentPage());
        QVERIFY(replay->state().args().session);
        QCOMPARE(replay->state().args().comments.value(2), u"ここが急所"_s);
        rig.navigator->pop();

        // The note of an automatic decision stands at the last move; the record is a
        // correspondence room's, for the AI as "mail".
        QVERIFY(searchFor(page, u"佐藤"_s));
        page->_view(page->result()->results[rowOf(page, u"9005"_s)]);
        // Read without a wait: this record must open within the call, unlike 9003, which is
        // fetched first.
        replay = qobject_cast<ReplayScreen*>(rig.navigator->currentPage());
        QVERIFY(replay);
        QCOMPARE(replay->state().args().comments.value(2), u"期間切れの勝敗（自動の決め）黒の勝ち"_s);
        QCOMPARE(replay->state().args().aiRef->kind, u"mail"_s);
        rig.navigator->pop();

        page->_view(page->result()->results[rowOf(page, u"9006"_s)]);
        // Not busy straight after the call: a record with no data ends in the snack bar message
        // instead of a pending fetch.
        QVERIFY(!page->busy());
        QCOMPARE(rig.navigator->snackBar()->currentText(), u"棋譜データがありません"_s);
    }

    // A date goes out as typed, only trimmed, with no line of the screen's own: a date the
    // service cannot read comes back as the service's error, shown under the form over the
    // earlier rows; one it reads finds its records.
    void datesAreSentAsTyped()
    {
        LobbyRig rig;
        QVERIFY(rig.enter());
        KifuSearchScreen* page = openSearch(rig);
        QVERIFY(page);
        QVERIFY(searchFor(page, u"鈴木"_s));
        const QString before = gids(page);
        // Reads the latest search request anew at each call, so wait for the request count to rise
        // first; otherwise it would show the previous search.
        const auto sent = [&rig] { return rig.service.faults().last(u"/lobby/kifu_search"_s)->json(); };
        int searches = rig.service.faults().count(u"/lobby/kifu_search"_s);
        page->field(0)->setText(u" 2026/10/20 "_s);
        page->field(1)->setText(u"10/24"_s);
        QTest::mouseClick(page->searchButton(), Qt::LeftButton);
        // Checked before any answer is awaited, so an error here could only be the page's own date
        // check.
        QVERIFY(!page->errorText());
        QVERIFY(waitUntil([&] { return rig.service.faults().count(u"/lobby/kifu_search"_s) == searches + 1; }));
        QCOMPARE(kvjson::stringOr(sent(), "start"), u"2026/10/20"_s);
        QCOMPARE(kvjson::stringOr(sent(), "end"), u"10/24"_s);
        QVERIFY(waitUntil([&] { return page->errorText().has_value(); }));
        QCOMPARE(*page->errorText(), u"終了の日付が読めません。2026-12-01 のように、年・月・日の順でお書きください。"_s);
        // The row count is recovered from the commas: four gids have three commas, and 3 + 1 = 4.
        QCOMPARE(page->list()->rowCount(), int(before.count(u',') + 1));

        searches = rig.service.faults().count(u"/lobby/kifu_search"_s);
        page->field(1)->clear();
        QTest::mouseClick(page->searchButton(), Qt::LeftButton);
        QVERIFY(!page->errorText());
        QVERIFY(waitUntil([&] { return rig.service.faults().count(u"/lobby/kifu_search"_s) == searches + 1; }));
        QCOMPARE(kvjson::stringOr(sent(), "start"), u"2026/10/20"_s);
        // An emptied field leaves its key out of the request altogether; it is not sent as an
        // empty string.
        QVERIFY(!sent().contains("end"));
        // A changed fingerprint is part of the wait, so the start date must really alter the rows
        // found for the name.
        QVERIFY(waitUntil([&] { return page->result() && page->result()->ok && gids(page) != before; }));
        QVERIFY(!page->errorText());
    }

    // Narrowed while a replay stands over it, the list takes the new width when it shows
    // again: each row's 鑑賞 stays in sight and nothing scrolls sideways.
    void theListFollowsAWidthChangedUnderAReplay_data()
    {
        QTest::addColumn<int>("width");
        // The window opens at 1280, so this row is the control case in which the resize changes
        // nothing.
        QTest::newRow("1280: unchanged") << 1280;
        QTest::newRow("700") << 700;
        QTest::newRow("600") << 600;
    }
    void theListFollowsAWidthChangedUnderAReplay()
    {
        QFETCH(int, width);
        LobbyRig rig;
        // The rig is started step by step here so that the window can be opened at a known size.
        QVERIFY(rig.listen());
        QVERIFY(rig.signIn());
        rig.open(u"公式対局室"_s, 1280, 760);
        QVERIFY(rig.started());
        KifuSearchScreen* page = openSearch(rig);
        QVERIFY(page);
        QVERIFY(searchFor(page, u"鈴木"_s));
        KifuSearchList* list = page->list();
        // The row must fill the viewport without passing its edge. In a viewport 600 wide, a row
        // from 0 of width 600 ends at 599 and fits; one still 1280 wide ends at 1279 and fails,
        // and one narrower than 598 fails too.
        const auto fits = [list] {
            const QRect row = list->visualRect(list->model()->index(0, 0));
            return list->horizontalScrollBar()->maximum() == 0 && row.right() < list->viewport()->width()
                && row.width() >= list->viewport()->width() - 2;
        };
        QVERIFY(fits());
        page->_view(page->result()->results[rowOf(page, u"9004"_s)]);
        QVERIFY(waitUntil([&] { return qobject_cast<ReplayScreen*>(rig.navigator->currentPage()); }));
        rig.navigator->resize(width, 760);
        // Lets the resize be handled while the replay still covers the list; only then is the list
        // uncovered.
        spinEvents();
        rig.navigator->pop();
        spinEvents();
        QCOMPARE(rig.navigator->currentPage(), page);
        // Guards the next check: a viewport left at its old width would still satisfy fits() with
        // equally old rows.
        QVERIFY(list->viewport()->width() <= width);
        QVERIFY2(fits(), qPrintable(QString::number(list->visualRect(list->model()->index(0, 0)).width())));
        // Pictures are written only when the variable names a folder, one per width, such as
        // record_search_700.png.
        const QString shot = qEnvironmentVariable("KORVANE_SHOTS");
        if (!shot.isEmpty())
            rig.navigator->grab().save(u"%1/record_search_%2.png"_s.arg(shot).arg(width));
    }

    // A failed search keeps the list under its error; a lobby error frees a waiting view.
    void failures()
    {
        LobbyRig rig;
        QVERIFY(rig.enter());
        KifuSearchScreen* page = openSearch(rig);
        QVERIFY(page);
        QVERIFY(searchFor(page, u"鈴木"_s));
        // The answer is a refusal without any error text, so the page has to supply its own
        // wording.
        rig.service.faults().script(u"/lobby/kifu_search"_s,
                                    Fault::answerWith(200, R"({"type":"kifu_search_result","ok":false})"));
        QTest::mouseClick(page->searchButton(), Qt::LeftButton);
        QVERIFY(waitUntil([page] { return page->errorText().has_value(); }));
        QCOMPARE(*page->errorText(), u"検索できません"_s);
        QCOMPARE(page->list()->rowCount(), 4);
        QCOMPARE(page->countText(), QString());

        // This view request is never answered, so the busy state can end only through the error
        // sent for the search below.
        rig.service.faults().script(u"/lobby/kifu_view"_s, Fault::never());
        page->_view(page->result()->results[rowOf(page, u"9002"_s)]);
        QVERIFY(page->busy());
        rig.service.faults().script(u"/lobby/kifu_search"_s,
                                    Fault::answerWith(200, R"({"type":"error","error":"混雑しています"})"));
        QTest::mouseClick(page->searchButton(), Qt::LeftButton);
        QVERIFY(waitUntil([page] { return !page->busy(); }));
        QCOMPARE(*page->errorText(), u"混雑しています"_s);
    }
};

// The class is defined in a .cpp file, so the generated moc code has to be included after it;
// without that the Q_OBJECT members would be undefined at link time.
KORVANE_TEST(TestKifuSearchScreen)
#include "test_kifu_search_screen.moc"
