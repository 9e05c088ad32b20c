#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_room_bar.h"
#include "net/mail/mail_room_state.h"
#include "support/app_look_guard.h"
#include "support/await_outcome.h"
#include "support/slow_build.h"
#include "support/test_registry.h"
#include "ui/chat/chat_menu_button.h"
#include "ui/mail/mail_bar_icons.h"
#include "ui/mail/mail_right_buttons.h"
#include "ui/mail/mail_room_screen.h"

#include "mail_room_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QChildEvent>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>
#include <QSet>
#include <QStyleFactory>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using mail_room_screen::MailBarKey;

namespace {

// The application's style, counting how often each widget is polished.
class PolishCount : public QProxyStyle {
public:
    explicit PolishCount(const QString& base) : QProxyStyle(QStyleFactory::create(base)) {}
    using QProxyStyle::polish;
    void polish(QWidget* widget) override
    {
        ++times[widget];
        QProxyStyle::polish(widget);
    }
    QHash<const QWidget*, int> times;
};

// Counts the widgets taken out of a mail room's widgets (moved elsewhere or deleted). A
// widget being deleted no longer tells itself a widget: the widgets are known as they come.
class RemovalCount : public QObject {
public:
    int removed = 0;
    QStringList what;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ChildAdded && event->type() != QEvent::ChildRemoved)
            return false;
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (event->type() == QEvent::ChildAdded) {
            if (child->isWidgetType())
                _widgets.insert(child);
            return false;
        }
        if (!_widgets.remove(child))
            return false;
        for (const QObject* o = watched; o; o = o->parent())
            if (qobject_cast<const MailRoomScreen*>(o)) {
                ++removed;
                what << QString::fromLatin1(watched->metaObject()->className());
                break;
            }
        return false;
    }

private:
    QSet<QObject*> _widgets;
};

// What a button of a bar shows and where.
QString faceOf(const QAbstractButton* b)
{
    const QRect g = b->geometry();
    return u"%1 %2,%3 %4x%5 %6 %7"_s.arg(b->text())
        .arg(g.x())
        .arg(g.y())
        .arg(g.width())
        .arg(g.height())
        .arg(b->isEnabled())
        .arg(b->icon().isNull());
}

}  // namespace

// The room's first showing makes what is in sight once, polished once, and leaves the
// rest (the entries of its menus, the image readers the bar's icons do not need) until it
// is needed; what it makes looks as what the room makes later.
class TestMailRoomFirstShow : public QObject {
    Q_OBJECT
private:
    MailRoomFixture f;
    std::unique_ptr<AppLookGuard> look;

    // The room's arguments with a client of 太郎 logged in, the navigator shown: what comes
    // before the room is made.
    std::optional<MailRoomArgs> beforeTheRoom()
    {
        auto* client = new MailAnticipationClient(f.service->mailBase());
        const auto login = awaitOutcome(client->login(MailRoomFixture::kMe, u"pw"_s));
        if (!login || !login->ok())
            return std::nullopt;
        MailRoomArgs args = f.roomArgs();
        args.client = client;
        f.showNavigator({960, 820});
        return args;
    }
    // The room made and pushed; done once its first refresh has gone out.
    bool pushRoom(MailRoomArgs args)
    {
        const int before = f.service->faults().count(u"/api/mail/pending_sends"_s);
        f.room = new MailRoomScreen(std::move(args));
        f.navigator->push(f.room);
        return QTest::qWaitFor(
            [&] { return f.service->faults().count(u"/api/mail/pending_sends"_s) > before; },
            5000 * kSlowBuildFactor);
    }
    // The menu of the bar's phrase (talk) or font-size button, as now shown.
    QMenu* barMenu(MailBarKey key) const
    {
        auto* button = qobject_cast<ChatMenuButton*>(f.room->rightButtons()->button(key));
        return button ? button->popupMenu() : nullptr;
    }
    // The texts of a menu's entries once it is about to open (a menu says so before it
    // lays out its entries).
    static QStringList opened(QMenu* menu)
    {
        emit menu->aboutToShow();
        QStringList texts;
        for (const QAction* action : menu->actions())
            texts << action->text() + (action->isEnabled() ? u""_s : u" (off)"_s);
        return texts;
    }
    // The right bar's buttons as they show, each with its place.
    QStringList barFaces() const
    {
        QStringList faces;
        for (const QAbstractButton* b : f.room->rightButtons()->findChildren<QAbstractButton*>())
            if (b->isVisible())
                faces << faceOf(b);
        faces.sort();
        return faces;
    }

private slots:
    void init()
    {
        QVERIFY(f.start());
        look = std::make_unique<AppLookGuard>();
    }
    void cleanup()
    {
        f.stop();
        look.reset();
    }

    // Through the room's first showing and first refresh each of its widgets is polished
    // once, and none is moved or thrown away: a widget with a style sheet of its own given
    // a parent after its sheet is polished twice, and a bar made before the room has its
    // width is made again.
    void eachWidgetIsMadeAndPolishedOnce()
    {
        std::optional<MailRoomArgs> args = beforeTheRoom();
        QVERIFY(args);
        auto* counting = new PolishCount(QApplication::style()->name());
        QApplication::setStyle(counting);
        counting->times.clear();
        RemovalCount removals;
        qApp->installEventFilter(&removals);
        QVERIFY(pushRoom(std::move(*args)));
        QTest::qWait(50);
        qApp->removeEventFilter(&removals);
        QStringList twice;
        for (QWidget* w : f.room->findChildren<QWidget*>())
            if (counting->times.value(w) > 1) {
                const auto* button = qobject_cast<QAbstractButton*>(w);
                twice << u"%1 \"%2\" %3 times"_s.arg(QString::fromLatin1(w->metaObject()->className()),
                                                    button ? button->text() : w->objectName())
                             .arg(counting->times.value(w));
            }
        QVERIFY2(removals.removed == 0, qPrintable(u"%1 widgets taken out of: "_s.arg(removals.removed) + removals.what.join(u", ")));
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join(u", ")));
        // What shows is all there.
        QVERIFY(f.room->rightButtons()->button(MailBarKey::send));
        QVERIFY(f.room->findChild<QAbstractButton*>(u"kind_friendly"_s));
    }

    // The phrase and font-size menus hold no entries until they first open; then the
    // phrases in order, and the font sizes with the one in use marked, also after a
    // change of size has made the bar anew.
    void menusAreFilledWhenFirstOpened()
    {
        QVERIFY(f.open());
        for (const MailBarKey key : {MailBarKey::talk, MailBarKey::font}) {
            QMenu* menu = barMenu(key);
            QVERIFY(menu);
            QCOMPARE(menu->actions().size(), 0);
        }
        QCOMPARE(opened(barMenu(MailBarKey::talk)), mail_room_screen::mailPhrases());
        QCOMPARE(opened(barMenu(MailBarKey::talk)), mail_room_screen::mailPhrases());
        const QStringList sizes = opened(barMenu(MailBarKey::font));
        QCOMPARE(sizes.size(), mail_room_screen::mailFontLabels().size() + 1);
        QCOMPARE(sizes.first(), u"文字サイズ (off)"_s);
        for (qsizetype i = 0; i < mail_room_screen::mailFontLabels().size(); ++i) {
            const QString label = mail_room_screen::mailFontLabels().at(i);
            const bool inUse = mail_room_screen::mailFontSizeOf(label) == 13;
            QCOMPARE(sizes.at(i + 1), (inUse ? u"＊"_s : u"　"_s) + label);
        }
        // A size chosen: the new bar's menu marks it, once it opens.
        const QString largest = mail_room_screen::mailFontLabels().last();
        barMenu(MailBarKey::font)->actions().last()->trigger();
        QTRY_COMPARE(f.st()._fontSize, mail_room_screen::mailFontSizeOf(largest));
        QTRY_VERIFY(barMenu(MailBarKey::font) && barMenu(MailBarKey::font)->actions().isEmpty());
        QCOMPARE(opened(barMenu(MailBarKey::font)).last(), u"＊"_s + largest);
        // A phrase chosen goes to the body, as before.
        opened(barMenu(MailBarKey::talk));
        barMenu(MailBarKey::talk)->actions().at(1)->trigger();
        QTRY_VERIFY(f.st()._body.contains(mail_room_screen::mailPhrases().at(1)));
    }

    // The right bar is made when the room is first shown, with its width: it looks as the
    // bar the room makes again later (a box left and come back to), wide and narrow.
    void theBarMadeAtTheFirstShowingLooksAsLater_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("menus in the first row") << 960;
        QTest::newRow("menus in a row of their own") << 700;
    }
    void theBarMadeAtTheFirstShowingLooksAsLater()
    {
        QFETCH(int, width);
        QVERIFY(f.openWith(f.roomArgs(), {width, 820}));
        QTest::qWait(50);
        const QStringList first = barFaces();
        const QImage firstPicture = f.room->rightButtons()->grab().toImage();
        QPointer<QAbstractButton> firstSend = f.room->rightButtons()->button(MailBarKey::send);
        f.st()._switchBox(MailBoxKind::finished);
        f.st()._switchBox(MailBoxKind::inbox);
        QTest::qWait(50);
        QVERIFY(!firstSend);  // made anew
        QCOMPARE(barFaces(), first);
        QVERIFY(f.room->rightButtons()->grab().toImage() == firstPicture);
        QVERIFY(first.size() >= 8);
    }

    // The icons of the contest home and the trash box are the style's, pixel for pixel, at
    // every size the bar may draw them.
    void barIconsAreTheStyles_data()
    {
        QTest::addColumn<bool>("home");
        QTest::newRow("home") << true;
        QTest::newRow("trash") << false;
    }
    void barIconsAreTheStyles()
    {
        QFETCH(bool, home);
        const QStyle* style = QApplication::style();
        const QIcon ours = mail_bar_icons::barIcon(home, style);
        const QIcon styles = home ? QIcon::fromTheme(u"go-home"_s, style->standardIcon(QStyle::SP_DirHomeIcon))
                                  : QIcon::fromTheme(u"user-trash"_s, style->standardIcon(QStyle::SP_TrashIcon));
        QCOMPARE(ours.availableSizes(), styles.availableSizes());
        for (const int side : {16, 18, 24, 32, 36, 64, 128})
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
                QVERIFY2(ours.pixmap(side, mode).toImage() == styles.pixmap(side, mode).toImage(),
                         qPrintable(u"%1 px, mode %2"_s.arg(side).arg(int(mode))));
    }
};

KORVANE_TEST(TestMailRoomFirstShow)
#include "test_mail_room_first_show.moc"
