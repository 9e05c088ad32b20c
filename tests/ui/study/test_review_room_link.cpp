#include "review_fixture.h"
#include "support/hostile_peer.h"
#include "support/spin_until.h"
#include "support/test_registry.h"
#include "ui/study/review_screen_state.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kLinkAgain = u"検討を続けるには、画面を閉じて入り直してください。"_s;

// A study room that the test plays by hand: it answers nothing of itself.
ReviewScreenArgs linkArgs(const HostileWsPeer& room)
{
    ReviewScreenArgs args;
    args.size = 9;
    args.board = QList<int>(81, 0);
    args.moves = reviewTwelveMoves();
    args.kentouUrl = room.url(u"/kentou"_s);
    args.gid = u"1001"_s;
    args.uid = u"黒石太郎"_s;
    args.phase = u"post"_s;
    args.roomLabel = u"自由対局室"_s;
    return args;
}

// The room's answer to the join: the twelve moves, a comment on the fifth, the member
// one who may talk.
QByteArray linkJoined()
{
    Json moves = Json::array();
    for (const Json& move : reviewTwelveMoves())
        moves.push_back(Json::array({move["color"], move["x"], move["y"]}));
    return kvjson::dumpBytes(Json{{"type", "joined"},
                                  {"role", "join"},
                                  {"snapshot", Json{{"game", Json{{"size", 9}, {"moves", moves}}},
                                                    {"comments", Json{{"5", "花子：好手"}}}}}});
}

// The types of the frames the room received, the join left out.
QStringList linkSent(const HostileWsPeer& room)
{
    QStringList types;
    for (const QString& frame : room.received())
        if (const QString type = kvjson::stringOr(kvjson::parse(frame), "type"); type != u"join")
            types << type;
    return types;
}

}  // namespace

class TestReviewRoomLink : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<KvNavigator> _navigator;

    // The study of `room` on the navigator, its join sent.
    ReviewScreen* open(HostileWsPeer& room)
    {
        ReviewScreen* screen = pushReview(*_navigator, *_clock, linkArgs(room));
        return spinUntil([&] { return room.receivedCount() == 1; }) ? screen : nullptr;
    }

private slots:
    void init()
    {
        _clock = std::make_unique<ManualClock>();
        _navigator = reviewNavigator(QSize(1000, 800));
    }
    void cleanup()
    {
        _navigator.reset();
        _clock.reset();
    }

    // A room that answers the join only after 15 s: the study waits on its start-up
    // position without a word, and once the room answers the member studies in it as usual.
    void lateRoomIsStudied()
    {
        HostileWsPeer room;
        QVERIFY(room.listening());
        ReviewScreen* screen = open(room);
        QVERIFY(screen);
        ReviewScreenState& s = screen->state();
        const StudyProbe probe(*s._client);
        _clock->advance(15000);
        spinEvents();
        QCOMPARE(s._notice, QString());
        room.send(linkJoined());
        QVERIFY(waitUntil([&] { return !probe.events("joined").isEmpty(); }));
        QCOMPARE(s._notice, QString());
        QCOMPARE(s._feedLines.value(u"R:5"_s), QStringList{u"花子：好手"_s});
        QVERIFY(!s._client->lineEnded());

        s._goCursor(3);
        s._submitComposer(u"ここが急所"_s);
        QVERIFY(spinUntil([&] { return room.receivedCount() == 4; }));
        QCOMPARE(linkSent(room), QStringList({u"acquire"_s, u"set_comment"_s, u"confirm"_s}));
        QCOMPARE(room.received()[2], uR"({"type":"set_comment","move_no":3,"text":"黒石太郎：ここが急所"})"_s);
        QCOMPARE(s._composer, QString());
    }

    // A room that never answers: the study stays on its start-up position with the game's
    // own moves and no room grants, and shows nothing new however long it waits; the
    // member moves about the game and leaves when it likes.
    void silentRoomLeavesAUsableStudy()
    {
        HostileWsPeer room;
        QVERIFY(room.listening());
        QPointer<ReviewScreen> screen = open(room);
        QVERIFY(screen);
        ReviewScreenState& s = screen->state();
        StudyProbe probe(*s._client);
        const QString noticeBefore = screen->notice()->text();
        _clock->advance(10 * 60000);
        spinEvents();
        _clock->advance(0);
        QCOMPARE(probe.log, QStringList());
        QCOMPARE(s._notice, QString());
        QCOMPARE(screen->notice()->text(), noticeBefore);
        QVERIFY(screen->notice()->isHidden());
        QVERIFY(!s._watchOnly && s._canKaiwa && s._canText && !s._textMenuOnly && !s._aiProOn);
        QCOMPARE(s._realMoves.size(), 12);
        QCOMPARE(s._cursor, 12);
        QCOMPARE(s._signal(), u"free"_s);
        s._goCursor(4);
        QCOMPARE(s._cursor, 4);
        QCOMPARE(s._boardScene().board.count(0), 81 - 4);

        QVERIFY(_navigator->maybePop());
        spinEvents();
        QVERIFY(!screen || !screen->isShown());
        QCOMPARE(room.receivedCount(), 1);
    }

    // However the room's link ends, the member reads why on the message line; a text typed
    // afterwards stays in the composer with a line that says the room is gone, and nothing
    // of it is shown as posted.
    void endedLinkKeepsTheText_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("notice");
        QTest::newRow("the room closes") << u"close"_s << u"検討室との接続が切れました。"_s + kLinkAgain;
        QTest::newRow("the connection breaks") << u"drop"_s << u"検討室との接続が切れました。"_s + kLinkAgain;
        QTest::newRow("a frame that is not UTF-8")
            << u"utf8"_s << u"検討室から読めないデータが届いたため、接続が切れました。"_s + kLinkAgain;
        QTest::newRow("a frame of 64 MB")
            << u"huge"_s << u"検討室から大きすぎるデータが届いたため、接続が切れました。"_s + kLinkAgain;
    }
    void endedLinkKeepsTheText()
    {
        QFETCH(QString, how);
        QFETCH(QString, notice);
        HostileWsPeer room;
        QVERIFY(room.listening());
        ReviewScreen* screen = open(room);
        QVERIFY(screen);
        ReviewScreenState& s = screen->state();
        const StudyProbe probe(*s._client);
        room.send(linkJoined());
        QVERIFY(waitUntil([&] { return !probe.events("joined").isEmpty(); }));
        const QStringList feed = s._feedLines.value(s._feedKey());

        if (how == u"close")
            room.closeWith(1000);
        else if (how == u"drop")
            room.drop();
        else if (how == u"utf8")
            room.send(QByteArray("{\"type\":\"kaiwa\",\"by\":\"x\",\"text\":\"\xff\xfe\"}"));
        else
            room.send(QByteArray(64 << 20, ' '));
        QVERIFY(waitUntil([&] { return s._client->lineEnded(); }));
        spinEvents();
        QCOMPARE(s._notice, notice);

        s._composer = u"まだいますか"_s;
        s._submitComposer(s._composer);
        QCOMPARE(s._composer, u"まだいますか"_s);
        QCOMPARE(s._notice, ReviewScreenState::kRoomGoneText);
        QCOMPARE(s._feedLines.value(s._feedKey()), feed);
        s._toKaiwa = true;
        s._submitComposer(s._composer);
        QCOMPARE(s._composer, u"まだいますか"_s);
        QCOMPARE(s._kaiwaLines, QStringList());
        QCOMPARE(linkSent(room), QStringList());
    }
};

KORVANE_TEST(TestReviewRoomLink)
#include "test_review_room_link.moc"
