#include "mail_room_fixture.h"

#include "messages/refs_msg_346.h"
#include "net/mail/mail_room_open.h"
#include "support/test_registry.h"
#include "ui/mail/mail_right_buttons.h"
#include "ui/study/kt_button.h"
#include "ui/study/review_screen.h"
#include "ui/study/review_screen_state.h"

#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace {

const QString kRefsMe = MailRoomFixture::kMe;
const QString kRefsThem = MailRoomFixture::kThem;
const QString kNothingToSend =
    u"お送りする参考図がありません（まだ送っていない、ご自分の参考図が無いか、中身がありません）"_s;

Json refsJson(const char* text)
{
    return kvjson::parse(QByteArrayView(text));
}

}  // namespace

// The reference diagrams of a finished game, from the mail room's 検討 of the finished
// box: what loads into the study, and sending the member's own lines to the opponent.
class TestMailRoomRefs : public QObject {
    Q_OBJECT
private:
    MailRoomFixture f;
    qint64 _game = 0;

    ReviewScreen* study() const { return qobject_cast<ReviewScreen*>(f.navigator->currentPage()); }
    ReviewScreenState& st() const { return study()->state(); }
    QString refsPath() const { return u"/api/mail/games/%1/refs"_s.arg(_game); }
    // The finished game's study opened from the finished box, its loading done.
    bool openStudy()
    {
        if (!f.open())
            return false;
        f.st()._switchBox(MailBoxKind::finished);
        if (!QTest::qWaitFor([&] { return mail_room_screen::mailFinishedOf(f.st()._finished, _game).has_value(); }))
            return false;
        f.st()._selectFin(_game);
        const int loads = f.service->faults().count(refsPath());
        QAbstractButton* review = f.room->rightButtons()->button(mail_room_screen::MailBarKey::review);
        if (!review || !review->isEnabled())
            return false;
        review->click();
        if ( !QTest::qWaitFor([&] { return study() && !study()->loading(); })
            || !QTest::qWaitFor([&] {
                   // The loading starts on the program's clock once the first frame is up.
                   f.clock->advance(0);
                   return f.service->faults().count(refsPath()) > loads;
               }))
            return false;
        // A later answer of the same service has come back: the loading's has by then.
        const auto after = awaitOutcome(f.st()._client->refsOf(_game, 1));
        return after && after->ok();
    }
    KtButton* sendButton() const
    {
        for (KtButton* b : study()->findChildren<KtButton*>())
            if (b->text() == u"参考図を送る"_s)
                return b;
        return nullptr;
    }
    // A line of the member's own under the real game's end, with a mark on its position.
    void ownLine(const QList<Json>& moves)
    {
        const RefTreeAnswer added = st()._sess.tree.addVariation(u"R"_s, moves, std::nullopt);
        QVERIFY(added.ok);
        st()._layerOf(added.id).insert(4, KtMark{u"TR"_s, QString()});
    }
    KvDialog* sendDialog() const { return f.dialog("refsSendDialog"); }
    // Presses 参考図を送る and answers its dialog with that button and cover.
    void answerSend(const QString& answer, const QString& cover = {})
    {
        QVERIFY(sendButton() && sendButton()->isEnabled());
        sendButton()->click();
        QTRY_VERIFY(sendDialog());
        if (!cover.isEmpty())
            sendDialog()->findChild<QPlainTextEdit*>(u"refsCover"_s)->setPlainText(cover);
        MailRoomFixture::button(sendDialog(), answer)->click();
        QTRY_VERIFY(!sendDialog());
    }

private slots:
    void init()
    {
        QVERIFY(f.start());
        _game = f.service->mailGames().create(kRefsMe, kRefsThem, 9, 6.5, u"friendly"_s);
        QVERIFY(f.service->mailGames().stage(
            _game, Json{{"moves", refsJson("[[2,2],[6,6],[3,3]]")}, {"status", "finished"}}));
    }
    void cleanup() { f.stop(); }

    // Three new lines load with their captions and marks; marks off the board are
    // dropped and a move off the board reads as a pass; the last line is shown.
    void loadsSendings()
    {
        QVERIFY(f.service->mailRefs().stage(_game, 2, refsJson(R"([
            {"id":"c2_1_v1","parent":"R","moves":[["W",4,4],["B",5,5]],"text":"こちらも\n\n有力",
             "marks":[[10,"CR",""],[81,"SQ",""],[-3,"TR",""],[4000000000,"MA",""]]},
            {"id":"c2_1_v2","parent":"c2_1_v1","moves":[["W",40,3]],"text":""}])")));
        QVERIFY(f.service->mailRefs().stage(_game, 1, refsJson(R"([
            {"id":"c1_2_v1","moves":[["W",1,1]],"text":"本線","marks":[[80,"LB","ABCD"]]},
            {"id":"bad id!","moves":[]}])")));
        QVERIFY(openStudy());
        QTRY_COMPARE(st()._notice, RefsMsg346::loaded(3));
        for (const QString& id : {u"c2_1_v1"_s, u"c2_1_v2"_s, u"c1_2_v1"_s})
            QVERIFY2(st()._sess.tree.node(id) && st()._mailRefIds.contains(id), qPrintable(id));
        QVERIFY(!st()._sess.tree.node(u"bad id!"_s));
        QCOMPARE(st()._theme, u"c1_2_v1"_s);
        QCOMPARE(st()._layers.value(u"c2_1_v1"_s).keys(), QList<int>{10});
        QCOMPARE(st()._layers.value(u"c1_2_v1"_s).value(80).label, u"ABC"_s);
        QVERIFY(!st()._layers.contains(u"c2_1_v2"_s));
        const QString today = QString::number(f.clock->now().date().month()) + u"月"_s
                              + QString::number(f.clock->now().date().day()) + u"日"_s;
        QCOMPARE(st()._feedLines.value(u"c2_1_v1"_s), (QStringList{u"〔次郎・"_s + today + u"〕"_s, u"こちらも"_s, u"有力"_s}));
        f.shot("mail_refs_loaded.png");
        // The line with the move off the board shows as a pass; the record holds only the
        // marks on the board.
        st()._theme = u"c2_1_v2"_s;
        QCOMPARE(st()._boardScene().board.size(), 81);
        const QString sgf = st().buildKentouSgf();
        QVERIFY(sgf.contains(u"CR[bb]"_s));
        QVERIFY(!sgf.contains(u"SQ["_s));
        QVERIFY(!sgf.contains(u"MA["_s));
    }

    // A game without sendings loads nothing and says nothing.
    void loadsNothing()
    {
        QVERIFY(openStudy());
        QCOMPARE(st()._notice, QString());
        QCOMPARE(st()._theme, u"R"_s);
        QCOMPARE(st()._sess.tree.nodes().size(), 1);
    }

    // The own new line goes after the dialog with its cover text, once: pressing again
    // finds nothing to send. やめる sends nothing.
    void sendsOwnLines()
    {
        QVERIFY(openStudy());
        ownLine({refsJson(R"(["W",4,4])"), refsJson(R"(["B",5,5])")});
        QVERIFY(sendButton()->isVisible());

        const int posts = f.service->faults().count(refsPath());
        answerSend(u"や　め　る"_s);
        QCOMPARE(f.service->faults().count(refsPath()), posts);
        QVERIFY(sendButton()->isEnabled());

        sendButton()->click();
        QTRY_VERIFY(sendDialog());
        QVERIFY(MailRoomFixture::shows(sendDialog(), RefsMsg346::confirmBody(1)));
        QVERIFY(MailRoomFixture::shows(sendDialog(), u"添え文（なくても結構です）"_s));
        auto* cover = sendDialog()->findChild<QPlainTextEdit*>(u"refsCover"_s);
        cover->setPlainText(QString(2001, u'あ'));
        QCOMPARE(cover->toPlainText().size(), 2000);
        cover->setPlainText(u"ご参考までに"_s);
        f.shot("mail_refs_send_dialog.png");
        MailRoomFixture::button(sendDialog(), u"送　る"_s)->click();
        QTRY_COMPARE(st()._notice, RefsMsg346::sent(1));
        const Json body = f.lastBody(refsPath());
        QCOMPARE(f.js(body.at("color")), u"1"_s);
        QCOMPARE(f.js(body.at("body")), u"\"ご参考までに\""_s);
        QCOMPARE(body.at("nodes").size(), std::size_t(1));
        QVERIFY(f.js(body.at("nodes")[0].at("id")).startsWith(u"\"c1_"_s));
        QCOMPARE(st()._mailRefsSent.size(), 1);
        QVERIFY(sendButton()->isEnabled());

        sendButton()->click();
        QCOMPARE(st()._notice, kNothingToSend);
        QVERIFY(!sendDialog());
    }

    // A sending the server refuses shows its text and leaves the line unsent, so it can
    // go again.
    void sendRefused()
    {
        for (int i = 0; i < MailRefs::kMostSendings; ++i)
            QVERIFY(f.service->mailRefs().stage(_game, 2, Json::array()));
        QVERIFY(openStudy());
        ownLine({refsJson(R"(["W",4,4])")});
        answerSend(u"送　る"_s);
        QTRY_COMPARE(st()._notice, u"この対局の参考図は、もうお送りいただけません（1局100回までです）。"_s);
        QVERIFY(st()._mailRefsSent.isEmpty());
        // The study follows its state on its next update.
        f.clock->advance(0);
        QVERIFY(sendButton()->isEnabled());
        // While a sending is under way the button rests.
        f.service->faults().script(refsPath(), Fault::never());
        answerSend(u"送　る"_s);
        QTRY_VERIFY(st()._mailRefsSending);
        f.clock->advance(0);
        QVERIFY(!sendButton()->isEnabled());
    }
};

KORVANE_TEST(TestMailRoomRefs)
#include "test_mail_room_refs.moc"
