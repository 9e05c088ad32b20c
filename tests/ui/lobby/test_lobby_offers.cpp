/*
 * Drives the lobby's match offer dialog through a local service, checking both what the dialog
 * shows and which messages go back. Each test builds its own LobbyRig, enters a room and has the
 * service push a "match_offer" made by offersOffer. It then presses buttons, changes rows or sends
 * follow-up events such as "offer_update". Results are read from three places: the dialog's
 * widgets, the screen's lobby state, and the requests recorded under "/lobby/". Where the
 * countdown matters, a ManualClock moves the time, so seconds pass without real waiting.
 */
#include "support/dialog_probe.h"
#include "support/test_registry.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/lobby/lobby_offers.h"
#include "ui/lobby/lobby_rig.h"
#include "ui/lobby/match_offer_dialog.h"
#include "util/async/manual_clock.h"
#include "util/json/json.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace {

// Default room of offered(). In it the opponent's name and rank are shown and a rest is allowed,
// unlike the rated room, which one test passes explicitly.
const QString kOffersFriendly = QStringLiteral("交遊対局室");

// A "match_offer" of a 19-line game by time allowance, with the conditions both sides may
// change; `extra` adds or replaces keys.
Json offersOffer(qint64 oid, qint64 game, const Json& extra = Json::object())
{
    // Times are in seconds here, while the dialog lists the main time in minutes: 1200 shows as
    // 20. There is no "extend_left" and no "handi_down_ok", so tests using the plain offer also
    // cover what the dialog does without them.
    Json offer{{"type", "match_offer"},
               {"oid", oid},
               {"game", game},
               {"your_color", 1},
               {"opponent", "u900"},
               {"opponent_name", "花子"},
               {"opponent_rank_label", "三段"},
               {"opponent_kaikyu", 40},
               {"size", 19},
               {"komi", 6.5},
               {"time_method", "mochi"},
               {"adjustable_handicap", true},
               {"conds", {{"main_time", 1200}, {"byoyomi", 30}, {"byoyomi_periods", 3}, {"komi", 6.5}, {"handicap", 0}}},
               {"confirm_sec", 60}};
    // Replacement works on top-level keys and is not a deep merge. An `extra` with "conds" drops
    // the whole default set, so it must list each condition its test relies on.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        offer[it.key()] = it.value();
    return offer;
}

// The texts of a row's choices in display order. A null box, which is what rowChoice gives for a
// row the dialog lacks, yields an empty list, so a comparison fails instead of crashing.
QStringList offersItems(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; box && i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// The lobby's open offer dialog.
MatchOfferDialog* offersDialog(LobbyRig& rig)
{
    // Null before the rig has a screen and also when no offer is open, so tests use it both to
    // wait for a dialog and to check that it has gone.
    return rig.screen ? rig.screen->offers().dialog() : nullptr;
}

// The "changes" of the last "adjust" the service received.
std::string offersLastChanges(LobbyRig& rig)
{
    // Gives the serialised text, so tests compare the exact keys and number format. Without any
    // "adjust" the result is an empty string, which matches none of the expected values.
    const std::optional<LocalRequest> sent = rig.service.faults().last(QStringLiteral("/lobby/adjust"));
    return sent ? kvjson::dump(sent->json()["changes"]) : std::string();
}

}  // namespace

// Each slot is a separate case with its own rig, so no offer, queue or away state carries over
// from one test to the next.
class TestLobbyOffers : public QObject {
    Q_OBJECT
private:
    // The lobby of `room` with an offer shown.
    bool offered(LobbyRig& rig, const Json& offer, const QString& room = kOffersFriendly)
    {
        // The order matters: the offer is addressed to the signed-in member's uid, so the room has
        // to be entered before the service can send to it.
        if (!rig.enter(room) || !rig.service.lobby().sendTo(rig.uid(), offer))
            return false;
        // The offer arrives asynchronously. Waiting for isOpen() as well as for the pointer keeps
        // a test from using a dialog that exists but is not yet open.
        return QTest::qWaitFor([&] { return offersDialog(rig) && offersDialog(rig)->isOpen(); }, 5000);
    }

private slots:
    void whatTheDialogShows()
    {
        LobbyRig rig;
        QVERIFY(offered(rig, offersOffer(7, 55)));
        MatchOfferDialog* dialog = offersDialog(rig);
        QCOMPARE(rig.screen->state()._offerGame, std::optional<QString>(QStringLiteral("55")));
        QVERIFY(rig.screen->state()._offerOpen);
        QCOMPARE(dialog->lines(), (QStringList{QStringLiteral("条件変更は両者共通の許容範囲で可能"),
                                              QStringLiteral("対局相手：　花子"), QStringLiteral("段級階位：　三段"),
                                              QStringLiteral("階級：　40"), QStringLiteral("貴方：黒番"),
                                              QStringLiteral("持ち時間方式"), QStringLiteral("19路盤")}));
        QCOMPARE(dialog->secondsBox()->text(), QStringLiteral("60"));
        // The offer carries no "extend_left", and the dialog then grants one extension.
        QCOMPARE(dialog->extendButton()->text(), QStringLiteral("制限時間延長(60秒)（残1回）"));
        QVERIFY(dialog->extendButton()->isEnabled());
        QVERIFY(dialog->restButton()->isEnabled());
        // The offered 1200 seconds are already one of the standard steps, so the list gains no
        // entry and 20 is selected.
        QCOMPARE(offersItems(dialog->rowChoice(QStringLiteral("持ち時間"))),
                 (QStringList{"10", "15", "20", "25", "30", "40", "50", "60"}));
        QCOMPARE(dialog->rowChoice(QStringLiteral("持ち時間"))->currentText(), QStringLiteral("20"));
        QCOMPARE(dialog->rowChoice(QStringLiteral("秒読み"))->currentText(), QStringLiteral("30"));
        QCOMPARE(dialog->rowChoice(QStringLiteral("考慮回数"))->currentText(), QStringLiteral("3"));
        // A main-time game has no think-time row. The row is absent, not disabled, so rowChoice
        // returns null.
        QVERIFY(!dialog->rowChoice(QStringLiteral("考慮時間")));
        QCOMPARE(dialog->rowChoice(QStringLiteral("コミ"))->currentText(), QStringLiteral("6.5"));
        QCOMPARE(dialog->rowChoice(QStringLiteral("置石"))->currentText(), QStringLiteral("0"));
        QVERIFY(dialog->rowChoice(QStringLiteral("置石"))->isEnabled());
        QVERIFY(!dialog->rowChoice(QStringLiteral("置き石数の減少")));
    }

    // In a rated room the opponent stays hidden and no rest can be taken.
    void ratedRoomHidesTheOpponent()
    {
        LobbyRig rig;
        QVERIFY(offered(rig, offersOffer(7, 55), QStringLiteral("公式対局室")));
        MatchOfferDialog* dialog = offersDialog(rig);
        // One notice stands where the friendly room shows the name, rank and class lines, so the
        // colour line moves up to third place.
        QCOMPARE(dialog->lines().mid(0, 3), (QStringList{QStringLiteral("条件変更は両者共通の許容範囲で可能"),
                                                        QStringLiteral("相手方の情報が伏せられてますので、ご了承下さい。"),
                                                        QStringLiteral("貴方：黒番")}));
        QVERIFY(!dialog->restButton()->isEnabled());
    }

    void countdownDeclinesAtItsEnd()
    {
        // Declared before the rig so that it is destroyed after it; the dialog's countdown must
        // not outlive the clock it runs on.
        ManualClock clock;
        LobbyRig rig;
        // Seven seconds is enough to cover the padding to two digits, the colour change between 06
        // and 05, and the end of the countdown.
        QVERIFY(offered(rig, offersOffer(7, 55, Json{{"confirm_sec", 7}})));
        MatchOfferDialog* dialog = offersDialog(rig);
        QCOMPARE(dialog->secondsBox()->text(), QStringLiteral("07"));
        clock.advance(1000);
        QCOMPARE(dialog->secondsBox()->text(), QStringLiteral("06"));
        QVERIFY(dialog->secondsBox()->styleSheet().contains(QStringLiteral("#1C1C1C")));
        clock.advance(1000);
        QCOMPARE(dialog->secondsBox()->text(), QStringLiteral("05"));
        QVERIFY(dialog->secondsBox()->styleSheet().contains(QStringLiteral("#D32F2F")));
        // Four seconds in one step must count as four ticks: 7 - 1 - 1 - 4 = 1. At 01 nothing may
        // have been sent yet.
        clock.advance(4000);
        QCOMPARE(dialog->secondsBox()->text(), QStringLiteral("01"));
        QCOMPARE(rig.received(QStringLiteral("decline")), 0);
        // The last second brings the countdown to zero, which sends the decline without a click.
        clock.advance(1000);
        QVERIFY(rig.receives(QStringLiteral("decline"), 1));
        QCOMPARE(rig.service.faults().last(QStringLiteral("/lobby/decline"))->json()["oid"].get<qint64>(), 7);
        QVERIFY(!offersDialog(rig));
        QVERIFY(!rig.screen->state()._offerOpen);
        QVERIFY(!rig.screen->state()._offerGame);
        // Running out of time declines the offer but does not declare the member away; that
        // belongs to the rest button.
        QCOMPARE(rig.received(QStringLiteral("away")), 0);
    }

    void aShortConfirmationTimeGivesFifteenSeconds()
    {
        LobbyRig rig;
        // Both values are out of range: a confirmation time of 0 becomes 15 seconds, and -2
        // extensions count as 0, which also disables the button.
        QVERIFY(offered(rig, offersOffer(7, 55, Json{{"confirm_sec", 0}, {"extend_left", -2}})));
        QCOMPARE(offersDialog(rig)->secondsBox()->text(), QStringLiteral("15"));
        QCOMPARE(offersDialog(rig)->extendButton()->text(), QStringLiteral("制限時間延長(60秒)（残0回）"));
        QVERIFY(!offersDialog(rig)->extendButton()->isEnabled());
    }

    void confirmationHoldsTheCountdownUntilReset()
    {
        ManualClock clock;
        LobbyRig rig;
        QVERIFY(offered(rig, offersOffer(7, 55, Json{{"confirm_sec", 20}})));
        MatchOfferDialog* dialog = offersDialog(rig);
        // Three seconds off the 20 leave 17, the value at which the confirmation must freeze the
        // display.
        clock.advance(3000);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QVERIFY(rig.receives(QStringLiteral("confirm"), 1));
        QCOMPARE(rig.service.faults().last(QStringLiteral("/lobby/confirm"))->json()["oid"].get<qint64>(), 7);
        QVERIFY(!dialog->confirmButton()->isEnabled());
        QVERIFY(dialog->lines().contains(QStringLiteral("対局確認をしました。相手方の確認をお待ちください。")));
        // Longer than the 17 seconds left, so a countdown still running would have ended and
        // declined the offer.
        clock.advance(30000);
        QCOMPARE(dialog->secondsBox()->text(), QStringLiteral("17"));

        // The other side's confirmation; then a change that starts the confirmations again.
        rig.service.lobby().sendTo(rig.uid(), Json{{"type", "offer_confirmed"}, {"oid", 7}});
        QTRY_VERIFY(dialog->opponentConfirmed());
        QVERIFY(dialog->lines().contains(QStringLiteral("相手方の対局確認がありました。")));
        // Carries a single condition, so it also shows that an update changes the main time on its
        // own: 1800 seconds become 30 minutes. "confirm_reset" withdraws both confirmations and
        // restarts the countdown from the full 20, not from the held 17.
        rig.service.lobby().sendTo(rig.uid(), Json{{"type", "offer_update"},
                                                   {"oid", 7},
                                                   {"conds", {{"main_time", 1800}}},
                                                   {"extend_left", 1},
                                                   {"confirm_reset", true}});
        QTRY_COMPARE(dialog->secondsBox()->text(), QStringLiteral("20"));
        QVERIFY(!dialog->confirmedByMe());
        QVERIFY(!dialog->opponentConfirmed());
        QVERIFY(dialog->confirmButton()->isEnabled());
        QVERIFY(!dialog->lines().contains(QStringLiteral("相手方の対局確認がありました。")));
        QCOMPARE(dialog->rowChoice(QStringLiteral("持ち時間"))->currentText(), QStringLiteral("30"));
        // Proves that the countdown is running again after the reset and not merely showing a new
        // value.
        clock.advance(1000);
        QCOMPARE(dialog->secondsBox()->text(), QStringLiteral("19"));
        // Events of other offers change nothing.
        rig.service.lobby().sendTo(rig.uid(), Json{{"type", "offer_confirmed"}, {"oid", 8}});
        // The open offer is 7. Were the id ignored, this would add 60 seconds and use up the
        // extension.
        rig.service.lobby().sendTo(rig.uid(), Json{{"type", "offer_extended"}, {"oid", 8}, {"seconds", 60}, {"left", 0}});
        // Nothing observable marks an ignored event, so the test gives the messages real time to
        // arrive before checking that nothing changed.
        QTest::qWait(100);
        QVERIFY(!dialog->opponentConfirmed());
        QCOMPARE(dialog->secondsBox()->text(), QStringLiteral("19"));
    }

    void extension()
    {
        ManualClock clock;
        LobbyRig rig;
        QVERIFY(offered(rig, offersOffer(7, 55, Json{{"confirm_sec", 30}, {"extend_left", 1}})));
        MatchOfferDialog* dialog = offersDialog(rig);
        QTest::mouseClick(dialog->extendButton(), Qt::LeftButton);
        QVERIFY(rig.receives(QStringLiteral("extend"), 1));
        // The test plays the server's answer. The granted seconds are added to what is left, 30 +
        // 60 = 90, and "left" 0 then locks the button.
        rig.service.lobby().sendTo(rig.uid(), Json{{"type", "offer_extended"}, {"oid", 7}, {"seconds", 60}, {"left", 0}});
        QTRY_COMPARE(dialog->secondsBox()->text(), QStringLiteral("90"));
        QCOMPARE(dialog->extendButton()->text(), QStringLiteral("制限時間延長(60秒)（残0回）"));
        QVERIFY(!dialog->extendButton()->isEnabled());
    }

    void adjustmentRows()
    {
        LobbyRig rig;
        // The offered 2400 seconds lie outside the main-time limits of 900 to 1800, to show how a
        // current value beyond the limits is treated.
        const Json offer = offersOffer(7, 55,
                                       Json{{"conds", {{"main_time", 2400}, {"byoyomi", 30}, {"byoyomi_periods", 3},
                                                       {"komi", 7.5}, {"handicap", 2}}},
                                            {"limits", {{"main_time", {900, 1800}}, {"byoyomi", {40}}}},
                                            {"handi_down_ok", true},
                                            {"handi_down_min", 1},
                                            {"handi_down_max", 2}});
        QVERIFY(offered(rig, offer));
        MatchOfferDialog* dialog = offersDialog(rig);
        QComboBox* main = dialog->rowChoice(QStringLiteral("持ち時間"));
        // The limits cut the standard steps to 15 through 30 minutes; the current 40 is kept so
        // that the row can still show it.
        QCOMPARE(offersItems(main), (QStringList{"15", "20", "25", "30", "40"}));
        // A limit with one number is not an upper bound: 50 and 60 stay in the list. The current
        // 30 is listed although it is below 40.
        QCOMPARE(offersItems(dialog->rowChoice(QStringLiteral("秒読み"))), (QStringList{"30", "40", "50", "60"}));
        QCOMPARE(offersItems(dialog->rowChoice(QStringLiteral("コミ"))).first(), QStringLiteral("7.5"));
        QCOMPARE(offersItems(dialog->rowChoice(QStringLiteral("コミ"))).mid(1, 2), (QStringList{"6.5", "6.0"}));
        // The choices run from "handi_down_min" to "handi_down_max", both included.
        QCOMPARE(offersItems(dialog->rowChoice(QStringLiteral("置き石数の減少"))), (QStringList{"1", "2"}));
        QVERIFY(!dialog->handiDownBox()->isChecked());
        QVERIFY(!dialog->rowChoice(QStringLiteral("置き石数の減少"))->isEnabled());

        // A choice is sent and shown at once.
        main->setCurrentIndex(2);
        // Qt emits activated() for a user's choice and not for setCurrentIndex(), so the test
        // emits it itself. Index 2 is 25 minutes, sent as 1500 seconds.
        emit main->activated(2);
        QVERIFY(rig.receives(QStringLiteral("adjust"), 1));
        QCOMPARE(offersLastChanges(rig), std::string(R"({"main_time":1500})"));
        // The row is looked up again by its label instead of through `main`, so the check reads
        // the box the dialog shows now.
        QTRY_COMPARE(dialog->rowChoice(QStringLiteral("持ち時間"))->currentText(), QStringLiteral("25"));
        QComboBox* komi = dialog->rowChoice(QStringLiteral("コミ"));
        komi->setCurrentIndex(komi->findText(QStringLiteral("0.0")));
        emit komi->activated(komi->currentIndex());
        QVERIFY(rig.receives(QStringLiteral("adjust"), 2));
        // The komi has to stay a floating-point number: an integer zero would be written as 0 and
        // fail this comparison.
        QCOMPARE(offersLastChanges(rig), std::string(R"({"komi":0.0})"));

        // The reduction only asks; the server's update brings it.
        QTRY_VERIFY(dialog->handiDownBox());
        // Ticking the box asks for the smallest reduction, 1, the lower end of the offered range.
        dialog->handiDownBox()->setChecked(true);
        QVERIFY(rig.receives(QStringLiteral("adjust"), 3));
        QCOMPARE(offersLastChanges(rig), std::string(R"({"handi_down":1})"));
        // Answers with 2 although 1 was asked for, so the row can show 2 only by following the
        // server's update.
        rig.service.lobby().sendTo(rig.uid(), Json{{"type", "offer_update"}, {"oid", 7}, {"conds", {{"handi_down", 2}}}});
        QTRY_COMPARE(dialog->rowChoice(QStringLiteral("置き石数の減少"))->currentText(), QStringLiteral("2"));
        QVERIFY(dialog->handiDownBox()->isChecked());
        QVERIFY(dialog->rowChoice(QStringLiteral("置き石数の減少"))->isEnabled());
        // Unticking is sent as a reduction of 0, not as a missing key.
        dialog->handiDownBox()->setChecked(false);
        QVERIFY(rig.receives(QStringLiteral("adjust"), 4));
        QCOMPARE(offersLastChanges(rig), std::string(R"({"handi_down":0})"));
    }

    void nhkRowsAndFixedExtras()
    {
        LobbyRig rig;
        // These "conds" replace the default ones, so neither a main time nor a handicap value is
        // present.
        const Json offer = offersOffer(
            7, 55,
            Json{{"time_method", "nhk"},
                 {"hide_extras", true},
                 {"all_even", true},
                 {"conds", {{"byoyomi", 30}, {"think_time", 60}, {"think_number", 5}, {"komi", 6.5}}}});
        QVERIFY(offered(rig, offer));
        MatchOfferDialog* dialog = offersDialog(rig);
        QVERIFY(dialog->lines().contains(QStringLiteral("ＮＨＫ方式")));
        QVERIFY(!dialog->rowChoice(QStringLiteral("持ち時間")));
        // The byoyomi and the number of think periods are shown but locked, while the think time
        // between them can still be chosen.
        QVERIFY(!dialog->rowChoice(QStringLiteral("秒読み"))->isEnabled());
        QVERIFY(dialog->rowChoice(QStringLiteral("考慮時間"))->isEnabled());
        QVERIFY(!dialog->rowChoice(QStringLiteral("考慮回数"))->isEnabled());
        QCOMPARE(dialog->rowChoice(QStringLiteral("考慮回数"))->currentText(), QStringLiteral("5"));
        // All even: handicap and komi stay as they are.
        QVERIFY(!dialog->rowChoice(QStringLiteral("置石"))->isEnabled());
        QVERIFY(!dialog->rowChoice(QStringLiteral("コミ"))->isEnabled());
    }

    // Two offers a second apart: the second waits for the first's outcome.
    void offersQueue()
    {
        LobbyRig rig;
        QVERIFY(offered(rig, offersOffer(7, 55)));
        rig.service.lobby().sendTo(rig.uid(), offersOffer(8, 56));
        // The second offer goes into the queue and leaves the open dialog alone, which still shows
        // offer 7.
        QTRY_COMPARE(rig.screen->state()._offerQueue.size(), 1);
        QCOMPARE(offersDialog(rig)->offer().oid, 7);
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("取消")));
        QVERIFY(rig.receives(QStringLiteral("decline"), 1));
        // The first dialog may already be gone while the second is not yet up, so the pointer is
        // tested before the offer is read.
        QTRY_VERIFY(offersDialog(rig) && offersDialog(rig)->offer().oid == 8);
        // The first decline went out before the second dialog.
        QCOMPARE(rig.received(QStringLiteral("decline")), 1);
        QVERIFY(rig.screen->state()._offerQueue.isEmpty());
        QCOMPARE(rig.screen->state()._offerGame, std::optional<QString>(QStringLiteral("56")));
    }

    // A rest declines and declares the member away, once.
    void restDeclaresAwayOnce()
    {
        LobbyRig rig;
        QVERIFY(offered(rig, offersOffer(7, 55)));
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("休憩")));
        QVERIFY(rig.receives(QStringLiteral("away"), 1));
        // The rest also answers the offer: one press sends both a decline and an away message.
        QCOMPARE(rig.received(QStringLiteral("decline")), 1);
        QCOMPARE(kvjson::dump(rig.service.faults().last(QStringLiteral("/lobby/away"))->json()["away"]), std::string("true"));
        QVERIFY(rig.screen->state()._away);
        rig.service.lobby().sendTo(rig.uid(), offersOffer(8, 56));
        QTRY_VERIFY(offersDialog(rig) && offersDialog(rig)->offer().oid == 8);
        // The member is already away by now, so this second rest must decline offer 8 without
        // sending "away" again.
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("休憩")));
        QVERIFY(rig.receives(QStringLiteral("decline"), 2));
        QTest::qWait(100);
        QCOMPARE(rig.received(QStringLiteral("away")), 1);
    }

    // A declined offer stops a challenge chain and the seeking.
    void declineStopsTheChainAndTheSeek()
    {
        LobbyRig rig;
        QVERIFY(offered(rig, offersOffer(7, 55)));
        // state() gives read-only access. The cast sets up a challenge chain and a running seek
        // directly, without playing through the steps that would start them.
        RoomLobbyState& st = const_cast<RoomLobbyState&>(rig.screen->state());
        st._challengeQueue = {QStringLiteral("u1"), QStringLiteral("u2")};
        st._seeking = true;
        QVERIFY(pressDialogButton(rig.navigator.get(), QStringLiteral("取消")));
        QVERIFY(rig.receives(QStringLiteral("decline"), 1));
        QTRY_VERIFY(!rig.screen->state()._seeking);
        QVERIFY(rig.screen->state()._challengeQueue.isEmpty());
    }

    // A cancellation closes whatever offer is open, without a decline, and says why.
    void cancellationClosesTheOffer()
    {
        LobbyRig rig;
        QVERIFY(offered(rig, offersOffer(7, 55)));
        // The message names no offer id, so it applies to the offer that is open.
        rig.service.lobby().sendTo(rig.uid(), Json{{"type", "match_cancelled"}, {"reason", "相手が退室しました"}});
        QTRY_VERIFY(!offersDialog(rig));
        QCOMPARE(rig.navigator->snackBar()->currentText(), QStringLiteral("相手が退室しました"));
        // The offer closes once the dialog's answer has come back to the screen.
        QTRY_VERIFY(!rig.screen->state()._offerOpen);
        // Leaves time for a late decline to reach the service, since the count would be 0 anyway
        // if read too early.
        QTest::qWait(100);
        QCOMPARE(rig.received(QStringLiteral("decline")), 0);
    }
};

// The .moc include has to stay below, because the Q_OBJECT class is defined in this source file
// and not in a header.
KORVANE_TEST(TestLobbyOffers)
#include "test_lobby_offers.moc"
