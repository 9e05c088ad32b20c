#include "net/lobby/lobby_client.h"
#include "support/attention_recorder.h"
#include "support/settle.h"
#include "support/test_registry.h"
#include "ui/chat/chat_panel.h"
#include "ui/lobby/lobby_list_panel.h"
#include "ui/lobby/lobby_rig.h"
#include "ui/lobby/lobby_table.h"
#include "ui/lobby/lobby_table_model.h"
#include "util/app/app_lifecycle.h"
#include "util/json/json.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <memory>

// Named, as the test class holds them.
namespace lobby_chat_test {

// Another member online in the same room, on a bare lobby link, with the chat it heard.
struct OtherMember {
    OtherMember(LocalService& service, const QString& name) : client(service.lobbyUrl())
    {
        const MemberBook::Member m = service.members().enter(name);
        uid = QString::number(m.id);
        token = service.members().issue(m, MemberBook::TokenKind::ws);
        QObject::connect(&client, &LobbyClient::chat, &client, [this](const ChatEvent& e) { heard.append(e); });
        client.connectWithToken(token, 0, 18);
    }
    bool online()
    {
        return QTest::qWaitFor([this] { return client.ownUid() == uid; }, 5000);
    }
    // The lines heard from others.
    QStringList lines() const
    {
        QStringList texts;
        for (const ChatEvent& e : heard)
            if (e.kind == u"chat" && !e.mine)
                texts << e.text;
        return texts;
    }

    LobbyClient client;
    QString uid;
    QString token;
    QList<ChatEvent> heard;
};

// The member 太郎 in the official room with 花子 and 花子二 online, listed in that
// order; one of them is shown under the other's name.
struct Namesakes {
    LobbyRig rig;
    std::unique_ptr<OtherMember> first;
    std::unique_ptr<OtherMember> second;

    // `renameSecond`: 花子二 shows as 花子; else 花子 shows as 花子二.
    bool enter(bool renameSecond)
    {
        if (!rig.listen() || !rig.signIn(QStringLiteral("太郎")))
            return false;
        first = std::make_unique<OtherMember>(rig.service, QStringLiteral("花子"));
        second = std::make_unique<OtherMember>(rig.service, QStringLiteral("花子二"));
        if (!first->online() || !second->online())
            return false;
        OtherMember& renamed = renameSecond ? *second : *first;
        rig.service.lobby().residents().setMemberFields(renamed.uid,
                                                        Json{{"name", renameSecond ? "花子" : "花子二"}});
        rig.open();
        return rig.started() && QTest::qWaitFor([this] { return rig.screen->state()._players.size() == 3; }, 5000);
    }
};

}  // namespace lobby_chat_test

using lobby_chat_test::Namesakes;
using lobby_chat_test::OtherMember;

namespace {

void lobbyChatSay(ChatPanel* panel, const QString& text)
{
    panel->input()->setText(text);
    QTest::keyClick(panel->input(), Qt::Key_Return);
    spinEvents();
}

// Where the member stands in the roster.
qsizetype lobbyChatRow(LobbyRig& rig, const QString& uid)
{
    const QList<LobbyPlayer>& players = rig.screen->state()._players;
    for (qsizetype i = 0; i < players.size(); ++i)
        if (players[i].uid == uid)
            return i;
    return -1;
}

// The "to" of the last chat the service received.
QStringList lobbyChatLastTo(LobbyRig& rig)
{
    const std::optional<LocalRequest> sent = rig.service.faults().last(QStringLiteral("/lobby/chat"));
    QStringList to;
    if (!sent)
        return {QStringLiteral("<none>")};
    const Json message = sent->json();
    if (const Json* list = kvjson::member(message, "to"); list && list->is_array())
        for (const Json& uid : *list)
            to << kvjson::textForm(uid);
    return to;
}

}  // namespace

class TestLobbyChat : public QObject {
    Q_OBJECT
private slots:
    void designatedLinesReachOnlyTheChosenMemberOfAName()
    {
        // Both show as 花子 in the roster.
        Namesakes room;
        QVERIFY(room.enter(true));
        LobbyRig& rig = room.rig;
        OtherMember& first = *room.first;
        OtherMember& second = *room.second;
        ChatPanel* panel = rig.screen->chatArea();
        LobbyTable* roster = rig.screen->rosterPanel()->table();
        // The roster lists the first 花子 before the second.
        QVERIFY(lobbyChatRow(rig, first.uid) < lobbyChatRow(rig, second.uid));

        // The room hears a room line.
        lobbyChatSay(panel, QStringLiteral("みなさん、こんにちは"));
        QTRY_COMPARE(first.lines(), QStringList{"みなさん、こんにちは"});
        QTRY_COMPARE(second.lines(), QStringList{"みなさん、こんにちは"});
        QVERIFY(lobbyChatLastTo(rig).isEmpty());

        // The second 花子 chosen: the line goes to that uid, whichever 花子 the roster lists first.
        QVERIFY(LobbyRig::tap(roster, QStringLiteral("roster-") + second.uid));
        QVERIFY(panel->designateMode());
        QCOMPARE(panel->designatedLine()->text(), QStringLiteral("指定チャット：花子"));
        lobbyChatSay(panel, QStringLiteral("二番目の花子さんへ"));
        QTRY_COMPARE(second.lines().size(), 2);
        QCOMPARE(second.lines().last(), QStringLiteral("二番目の花子さんへ"));
        QVERIFY(second.heard.last().designated());
        QCOMPARE(lobbyChatLastTo(rig), QStringList{second.uid});

        // Then the first one alone.
        QVERIFY(LobbyRig::tap(roster, QStringLiteral("roster-") + second.uid));
        QVERIFY(LobbyRig::tap(roster, QStringLiteral("roster-") + first.uid));
        lobbyChatSay(panel, QStringLiteral("一番目の花子さんへ"));
        QTRY_COMPARE(first.lines().size(), 2);
        QCOMPARE(first.lines().last(), QStringLiteral("一番目の花子さんへ"));
        QCOMPARE(lobbyChatLastTo(rig), QStringList{first.uid});

        // Neither heard the other's line.
        QTest::qWait(100);
        QVERIFY(!first.lines().contains(QStringLiteral("二番目の花子さんへ")));
        QVERIFY(!second.lines().contains(QStringLiteral("一番目の花子さんへ")));
        QCOMPARE(panel->entries().size(), 3);
        QCOMPARE(panel->lineText(panel->entries().last()), QStringLiteral("花子へ指定：一番目の花子さんへ"));
    }

    void aDesignatedLineIsAnsweredToItsSender()
    {
        // Both show as 花子二 in the roster.
        Namesakes room;
        QVERIFY(room.enter(false));
        LobbyRig& rig = room.rig;
        OtherMember& first = *room.first;
        OtherMember& second = *room.second;
        ChatPanel* panel = rig.screen->chatArea();
        QVERIFY(lobbyChatRow(rig, first.uid) < lobbyChatRow(rig, second.uid));

        second.client.sendChat(QStringLiteral("太郎さん、内緒です"), {rig.uid()});
        QTRY_COMPARE(panel->entries().size(), 1);
        QVERIFY(panel->designateMode());
        QCOMPARE(panel->lineText(panel->entries()[0]), QStringLiteral("花子二の指定：太郎さん、内緒です"));
        // The sender became the partner: the answer goes to its uid only.
        QCOMPARE(rig.screen->state()._selUids, QList<QString>{second.uid});
        lobbyChatSay(panel, QStringLiteral("お返事です"));
        QTRY_COMPARE(second.lines().size(), 1);
        QCOMPARE(lobbyChatLastTo(rig), QStringList{second.uid});
        QTest::qWait(100);
        QVERIFY(first.lines().isEmpty());

        // A room line of another member shows under "全員".
        first.client.sendChat(QStringLiteral("こんばんは"), {});
        QTRY_COMPARE(panel->entries().size(), 3);
        QCOMPARE(panel->rowsOf(false).size(), 1);
    }

    // With the window in the background a designated line rings the signal service three
    // times; a room line rings nothing.
    void aDesignatedLineRingsInTheBackground()
    {
        Namesakes room;
        QVERIFY(room.enter(true));
        LobbyRig& rig = room.rig;
        ChatPanel* panel = rig.screen->chatArea();
        AttentionRecorder rings;
        AppLifecycle::instance().publish(Qt::ApplicationInactive);
        spinEvents();
        room.first->client.sendChat(QStringLiteral("みなさん"), {});
        QTRY_COMPARE(panel->entries().size(), 1);
        QTest::qWait(50);
        QCOMPARE(rings.alerts(), 0);
        room.second->client.sendChat(QStringLiteral("太郎さんだけに"), {rig.uid()});
        QTRY_COMPARE(panel->entries().size(), 2);
        QTRY_COMPARE(rings.alerts(), 3);
        AppLifecycle::instance().publish(Qt::ApplicationActive);
        spinEvents();
    }

    void aFreeMemberReadsOnly()
    {
        LobbyRig rig;
        QVERIFY(rig.listen());
        QVERIFY(rig.signIn());
        rig.open(QStringLiteral("公式対局室"), 1100, 800, QStringLiteral("free"));
        QVERIFY(rig.started());
        ChatPanel* panel = rig.screen->chatArea();
        QVERIFY(panel->input()->isEnabled());  // the service lets this member chat
        QCOMPARE(panel->args().readOnlyText, QStringLiteral("自由会員の方は、チャットの閲覧だけでございます。"));
    }
};

KORVANE_TEST(TestLobbyChat)
#include "test_lobby_chat.moc"
