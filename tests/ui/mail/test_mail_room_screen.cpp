#include "localservice/local_service.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_game_core.h"
#include "net/mail/mail_room_state.h"
#include "support/await_outcome.h"
#include "support/settle.h"
#include "support/slow_build.h"
#include "support/test_registry.h"
#include "ui/frame/kv_navigator.h"
#include "ui/mail/mail_list_view.h"
#include "ui/mail/mail_member_panel.h"
#include "ui/mail/mail_right_buttons.h"
#include "ui/mail/mail_room_panels.h"
#include "ui/mail/mail_room_screen.h"
#include "util/json/json.h"

#include "mail_room_fixture.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestMailRoomScreen : public QObject {
    Q_OBJECT
private:
    MailRoomFixture f;

    // The room on a navigator of that width, its queue loaded and its first refresh done.
    bool open(int width)
    {
        return f.openWith(f.roomArgs(), {width, 820})
               && QTest::qWaitFor([&] { return !f.st()._inbox.isEmpty(); }, 5000 * kSlowBuildFactor);
    }
    MailListView* list() const { return f.room->listPanel()->list(); }
    // Every row of the list, as it draws them.
    QList<MailListRow> rows() const
    {
        QList<MailListRow> all;
        for (int i = 0; i < list()->rowCount(); ++i)
            all << list()->row(i);
        return all;
    }
    // The texts and marks of a row.
    static QStringList texts(const MailListRow& row)
    {
        QStringList out;
        for (const MailListCell& cell : row.cells) {
            out << cell.text;
            for (const auto& [mark, colour] : cell.marks)
                out << mark;
        }
        return out;
    }
    QPoint rowPoint(int row) const
    {
        return {200, MailListView::kHeaderHeight + row * MailListView::kRowHeight + MailListView::kRowHeight / 2};
    }
    // Forty mails of the friendly kind: plain ones and game notices, some unread.
    void fill()
    {
        for (int i = 0; i < 40; ++i) {
            MailInbox::Mail mail;
            mail.to = MailRoomFixture::kMe;
            mail.from = i % 2 ? u"次郎"_s : u"花子"_s;
            mail.title = i % 3 ? u"対局#%1 黒番"_s.arg(100 + i) : u"ごあいさつ"_s;
            mail.gameId = i % 3 ? 100 + i : 0;
            mail.kind = u"friendly"_s;
            mail.hasKifu = i % 3 != 0;
            mail.unread = i % 4 == 0;
            mail.personal = i % 3 == 0;
            f.service->mailInbox().deliver(mail);
        }
    }

private slots:
    void init() { QVERIFY(f.start()); }
    void cleanup() { f.stop(); }

    // The member panel and the stats panel stand side by side while the body's column is
    // 740 wide or more (the page less its margins of 8, at most 960), one under the other
    // below that.
    void theTopRowFollowsTheColumnWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("a column of 739") << 755 << true;
        QTest::newRow("a column of 740") << 756 << false;
        QTest::newRow("1200: a column of 960") << 1200 << false;
        QTest::newRow("600") << 600 << true;
    }
    void theTopRowFollowsTheColumnWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, stacked);
        QVERIFY(f.openWith(f.roomArgs(), {width, 820}));
        QCOMPARE(f.room->width(), width);
        auto* member = f.room->findChild<MailMemberPanel*>();
        auto* stats = f.room->findChild<MailStatsPanel*>();
        QTRY_VERIFY(member->isVisible() && stats->isVisible());
        if (stacked) {
            QCOMPARE(stats->x(), member->x());
            QCOMPARE(stats->y(), member->geometry().bottom() + 1 + 6);
        } else {
            QCOMPARE(stats->y(), member->y());
            QCOMPARE(stats->x(), member->geometry().right() + 1 + 8);
        }
    }

    // A stored queue of two comes back as two red 未送信 rows on top of the sent box,
    // with the restored note; a move's game shows as waiting in the inbox.
    void restoredQueueRows()
    {
        fill();
        MailAnticipationClient writer(f.service->mailBase());
        QVERIFY(awaitOutcome(writer.login(MailRoomFixture::kMe, u"pw"_s)));
        const QList<Json> items{
            mail_game_core::moveDraftToJson({138, 1, 3, 3, 20, false, false, std::nullopt, u"次郎"_s}),
            kvjson::parse(QByteArrayView(R"({"kind":"mail","to":"花子","title":"","body":"b","game_id":0})"))};
        QVERIFY(awaitOutcome(writer.queueSave(MailRoomFixture::kMe, items, Json::object())));
        QVERIFY(open(960));
        QTRY_COMPARE(f.st()._queue.size(), 2);
        QVERIFY(f.st()._status.startsWith(u"送信待ち2件を戻しました"_s));
        f.shot("mail_room_960_inbox.png");

        f.st()._switchBox(MailBoxKind::sent);
        const QList<MailListRow> queued = rows();
        QCOMPARE(queued.size(), 2);  // nothing sent yet: the queue rows only
        for (const MailListRow& row : queued) {
            QCOMPARE(row.cells.at(7).text, u"未送信"_s);
            QCOMPARE(row.cells.at(7).colour, 0xFFD32F2Fu);
        }
        QCOMPARE(queued.at(0).cells.at(8).text, u"着手"_s);
        QCOMPARE(queued.at(1).cells.at(8).text, u"(無題)"_s);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowPoint(1));
        QVERIFY(f.st()._curDraft() == f.st()._queue.at(1));
        QCOMPARE(f.st()._composeTo(), u"花子"_s);

        // The inbox row of game 138 waits on the queued move.
        f.st()._switchBox(MailBoxKind::inbox);
        bool waiting = false;
        for (const MailListRow& row : rows())
            waiting = waiting || (row.cells.at(1).text == u"#138"_s && row.background == 0xFFFFF3E0u);
        QVERIFY(waiting);
    }

    // A refresh shows the row whose mail changed with its change and the others as they
    // were, and leaves the buttons as they are when nothing they show changed.
    void refreshKeepsWhatDidNotChange()
    {
        fill();
        QVERIFY(open(960));
        f.st()._switchKind(u"friendly"_s);
        const QList<MailListRow> before = rows();
        QCOMPARE(before.size(), 40);
        QPointer<QPushButton> tab = f.room->findChild<QPushButton*>(u"kind_friendly"_s);
        QVERIFY(tab);

        // An unread greeting (no record, so the tabs' counts stay) is read on the server
        // meanwhile.
        const QList<MailMessage> shown = f.st()._list();
        qsizetype k = 0;
        while (k < shown.size() && !(shown.at(k).unread && !shown.at(k).hasKifu))
            ++k;
        QVERIFY(k < shown.size());
        QVERIFY(awaitOutcome(f.st()._client->inboxRead(shown.at(k).id, MailRoomFixture::kMe)));
        QVERIFY(awaitOutcome(f.st()._refreshSilent()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<MailListRow> after = rows();
        QCOMPARE(after.size(), 40);
        int changed = 0;
        for (qsizetype i = 0; i < after.size(); ++i)
            changed += texts(after.at(i)) != texts(before.at(i));
        QCOMPARE(changed, 1);
        QCOMPARE(before.at(k).cells.at(0).marks.at(0).first, u"＊"_s);
        QVERIFY(after.at(k).cells.at(0).marks.at(0).first.isEmpty());
        QVERIFY(tab);  // the left buttons were not made anew
    }

    // Double taps move a row to the trash and back, with the status texts.
    void doubleTaps()
    {
        fill();
        QVERIFY(open(960));
        // The left buttons show from the first update on.
        bool tabShown = false;
        for (const QPushButton* tab : f.room->findChildren<QPushButton*>(u"kind_friendly"_s))
            tabShown = tabShown || tab->isVisible();
        QVERIFY(tabShown);
        const int before = int(f.st()._inbox.size());
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, rowPoint(0));
        QTRY_COMPARE(f.st()._trash.size(), 1);
        QCOMPARE(f.st()._inbox.size(), before - 1);
        QCOMPARE(f.st()._status, u"ゴミ箱に入れました（ダブルクリックで元に戻せます）"_s);
        f.room->_toggleTrashBox();
        QCOMPARE(list()->rowCount(), 1);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, rowPoint(0));
        QTRY_VERIFY(f.st()._trash.isEmpty());
        QCOMPARE(f.st()._status, u"元の箱へ戻しました"_s);
        QCOMPARE(list()->rowCount(), 0);
    }

    // The unread result mail of a finished game: a click shows its text and leaves the row
    // where it was, so the double click that follows moves it to the trash.
    void resultMailReadThenTrashed()
    {
        const qint64 game =
            f.service->mailGames().create(MailRoomFixture::kMe, MailRoomFixture::kThem, 9, 6.5, u"friendly"_s);
        QVERIFY(awaitOutcome(f.member(MailRoomFixture::kThem)->resign(game, 2)));
        MailInbox::Mail plain;
        plain.to = MailRoomFixture::kMe;
        plain.from = u"花子"_s;
        plain.title = u"ごあいさつ"_s;
        plain.personal = true;
        f.service->mailInbox().deliver(plain);
        QVERIFY(open(960));
        QTRY_VERIFY(f.st()._finishedGids().contains(game));
        const QString label = u"#"_s + QString::number(game);
        const auto rowOf = [&] {
            for (int i = 0; i < list()->rowCount(); ++i)
                if (list()->row(i).cells.at(1).text == label)
                    return i;
            return -1;
        };
        const int row = rowOf();
        QVERIFY(row >= 0);
        const int reads = f.service->faults().count(u"/api/mail/inbox"_s);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowPoint(row));
        // Read on the server and the boxes refreshed, the row in its place, its text shown.
        QTRY_VERIFY(f.service->faults().count(u"/api/mail/inbox"_s) > reads);
        QTRY_VERIFY(f.st()._selected() && !f.st()._selected()->unread);
        QCOMPARE(rowOf(), row);
        QCOMPARE(f.st()._selected()->gameId, game);
        QVERIFY(!f.st()._msgViewText().first.isEmpty());
        QCOMPARE(f.st()._msgViewText().first, f.st()._selected()->body);

        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, rowPoint(row));
        QTRY_COMPARE(f.st()._trash.size(), 1);
        QCOMPARE(f.st()._trash.at(0).gameId, game);
        QCOMPARE(rowOf(), -1);
        const auto inbox = awaitOutcome(f.member(MailRoomFixture::kMe)->inboxData(MailRoomFixture::kMe));
        QVERIFY(inbox && inbox->ok());
        for (const MailMessage& m : inbox->value().messages)
            QVERIFY(m.gameId != game);
    }

    // The columns keep the widths of their header, the game column its 48 pixels even for
    // a long id; narrower than 680 the list is laid out 680 wide and scrolls sideways.
    void columnsAndSidewaysScroll_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1280") << 1280;
        QTest::newRow("700") << 700;
        QTest::newRow("600") << 600;
    }
    void columnsAndSidewaysScroll()
    {
        QFETCH(int, width);
        fill();
        MailInbox::Mail mail;
        mail.to = MailRoomFixture::kMe;
        mail.from = u"次郎"_s;
        mail.title = u"対局#6460123 黒番"_s;
        mail.gameId = 6460123;
        mail.kind = u"friendly"_s;
        mail.unread = true;
        f.service->mailInbox().deliver(mail);
        QVERIFY(open(width));
        f.st()._switchKind(u"friendly"_s);
        QTRY_VERIFY(list()->rowCount() > 0);
        // The header's cells as drawn: each begins with a thin grey line.
        spinEvents();
        const QImage header = list()->viewport()->grab().toImage();
        QList<int> lines;
        for (int x = 0; x < header.width(); ++x)
            if (header.pixelColor(x, 2) == QColor(0x90, 0x90, 0x90))
                lines << x;
        QList<int> widths;
        for (qsizetype i = 1; i < lines.size(); ++i)
            widths << lines[i] - lines[i - 1];
        QCOMPARE(widths.mid(0, 7), (QList<int>{56, 48, 100, 64, 40, 40, 56}));
        const bool narrow = list()->viewport()->width() < 680;
        QCOMPARE(list()->horizontalScrollBar()->maximum() > 0, narrow);
        if (narrow)
            QCOMPARE(list()->horizontalScrollBar()->maximum(), 680 - list()->viewport()->width());
        f.shot(qPrintable(u"mail_room_%1_inbox.png"_s.arg(width)));
    }

    // The status line is there only while there is a status: empty, its height goes to the
    // panels above it.
    void theStatusLineOnlyWithAStatus()
    {
        fill();
        QVERIFY(open(960));
        QVERIFY(f.st()._status.isEmpty());
        const auto sendBottom = [this] {
            QPushButton* b = MailRoomFixture::button(f.room, u"送信"_s);
            return b ? b->mapTo(f.room, QPoint(0, b->height())).y() : -1;
        };
        const auto statusLine = [this]() -> QLabel* {
            for (QLabel* label : f.room->findChildren<QLabel*>())
                if (!f.st()._status.isEmpty() && label->text() == f.st()._status)
                    return label;
            return nullptr;
        };
        spinEvents();
        const int bare = sendBottom();
        QVERIFY(bare > 0);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, rowPoint(0));
        QTRY_VERIFY(!f.st()._status.isEmpty());
        spinEvents();
        QLabel* line = statusLine();
        QVERIFY(line && line->isVisible());
        QVERIFY(sendBottom() < bare);
        QVERIFY(line->mapTo(f.room, QPoint()).y() >= sendBottom());
        // A tap on a row empties the status: the line goes and the panels take its place.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowPoint(1));
        QTRY_VERIFY(f.st()._status.isEmpty());
        spinEvents();
        QVERIFY(!line->isVisible());
        QCOMPARE(sendBottom(), bare);
    }

    // The room move: a kind stays in the room, a real-time room closes it with the name.
    void roomMove()
    {
        fill();
        QVERIFY(open(960));
        const Pending<std::optional<QString>> result = f.room->result();
        f.room->_roomMoveChosen(u"free"_s);
        QVERIFY(f.st()._kindTab == u"free"_s);
        QVERIFY(f.room->isShown());
        f.room->_roomMoveChosen(u"交遊対局室"_s);
        QTRY_VERIFY(!f.room || !f.room->isShown());
        const auto moved = awaitOutcome(result);
        QVERIFY(moved && moved->ok());
        QVERIFY(moved->value() == u"交遊対局室"_s);
    }

    // The button bars are made anew as the room changes; no button of an old bar stays
    // shown behind the new one, where a tap between two buttons would still press it.
    void barsKeepNoOldButtons()
    {
        fill();
        QVERIFY(open(960));
        f.st()._switchKind(u"friendly"_s);
        f.st()._switchBox(MailBoxKind::sent);
        f.st()._switchBox(MailBoxKind::finished);
        f.st()._switchBox(MailBoxKind::inbox);
        for (QWidget* bar : {static_cast<QWidget*>(f.room->findChild<MailRightButtons*>()),
                             static_cast<QWidget*>(f.room->findChild<MailLeftButtons*>())}) {
            QVERIFY(bar);
            QList<QRect> shown;
            for (const QAbstractButton* button : bar->findChildren<QAbstractButton*>())
                if (button->isVisible()) {
                    for (const QRect& other : std::as_const(shown))
                        QVERIFY2(!other.intersects(button->geometry()), qPrintable(button->text()));
                    QVERIFY2(bar->rect().contains(button->geometry()), qPrintable(button->text()));
                    shown << button->geometry();
                }
            QVERIFY(shown.size() >= 6);
        }
    }
};

KORVANE_TEST(TestMailRoomScreen)
#include "test_mail_room_screen.moc"
