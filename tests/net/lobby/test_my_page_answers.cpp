/*
 * Checks what the functions of my_page_answers make of a server's JSON answers: the text a member
 * reads, whether it counts as success, and the value taken out of the answer. Qt Test runs a test
 * function once for each row its _data partner adds, and the function fetches the columns by name.
 * answerOf turns a row's bytes into the optional Json that the functions take, so one column can
 * hold an answer or the lack of one. Apart from the constants at the top the rows share no state,
 * so they can be read and changed one by one.
 */
#include "net/lobby/my_page_answers.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

namespace {

const QString kLineDown = QStringLiteral("回線の不通状態");
// Expected where an answer came, is no success and gives no usable reason, for card removal and
// for applying and cancelling a withdrawal; the password and names rows expect an empty text there
// instead.
const QString kCannotRead = QStringLiteral("いま読めません（時間をおいてお開き直しください）");
const QString kCardAddress = QStringLiteral("https://pay.example/x");
// The url must stay equal to kCardAddress, and the word true must occur once only, since
// cardPageAddress turns this answer into a refusal by replacing it.
const QByteArray kCardPage = "{\"ok\":true,\"url\":\"https://pay.example/x\"}";
const QString kNotOpened = QStringLiteral("ページを開けませんでした（時間をおいてお試しください）");

// An answer from its JSON text; the empty text stands for no answer.
std::optional<Json> answerOf(const QByteArray& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return kvjson::parse(QByteArrayView(text));
}

}  // namespace

class TestMyPageAnswers : public QObject {
    Q_OBJECT
private slots:
    void names_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("slot");  // "id/nickname" of the changed slot, "-" for none
        QTest::newRow("changed") << QByteArray(R"({"ok":true,"slot":2,"id":"jiro","nickname":"次郎"})")
                                 << "第2組を変更しました（入室名=jiro／公開名=次郎）。次回ログインから有効です。" << true
                                 << "jiro/次郎";
        // The answer names no slot, yet 第2組 and slot 2 are expected: the number comes from the
        // caller's argument. An id alone is enough for a change, and a missing nickname leaves its
        // place in the text blank.
        QTest::newRow("changed, no nickname") << QByteArray(R"({"ok":true,"id":"jiro"})")
                                              << "第2組を変更しました（入室名=jiro／公開名=）。次回ログインから有効です。"
                                              << true << "jiro/";
        // Success without an id means the slot was emptied. The outcome then still has a slot,
        // with neither id nor nickname, which reads as "/" and not as "-".
        QTest::newRow("cleared: no id") << QByteArray(R"({"ok":true,"slot":2})") << "第2組をクリアしました。" << true << "/";
        QTest::newRow("cleared: null id") << QByteArray(R"({"ok":true,"id":null,"nickname":null})")
                                          << "第2組をクリアしました。" << true << "/";
        QTest::newRow("refused") << QByteArray(R"({"ok":false,"error":"その名前は使われています。"})")
                                 << "その名前は使われています。" << false << "-";
        QTest::newRow("refused without a reason") << QByteArray(R"({"ok":false})") << "" << false << "-";
        QTest::newRow("no answer") << QByteArray() << kLineDown << false << "-";
    }
    void names()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, text);
        QFETCH(bool, success);
        QFETCH(QString, slot);
        const my_page_answers::NamesOutcome outcome = my_page_answers::namesAnswer(2, answerOf(answer));
        QCOMPARE(outcome.note.text, text);
        QCOMPARE(outcome.note.success, success);
        QCOMPARE(outcome.slot ? outcome.slot->id.value_or("") + "/" + outcome.slot->nickname.value_or("") : QString("-"),
                 slot);
        if (outcome.slot)
            QCOMPARE(outcome.slot->slot, 2);
    }

    void passwordProblem_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("problem");
        QTest::newRow("fine") << "old" << "new1" << "new1" << "";
        QTest::newRow("blanks are typed, not trimmed") << " old " << " new1 " << " new1 " << "";
        QTest::newRow("no current") << "" << "new1" << "new1" << "いまのパスワードをお入れください。";
        // Both new fields are empty and so agree with each other; the check for an empty new
        // password has to report this, as the comparison would find nothing.
        QTest::newRow("no new") << "old" << "" << "" << "新しいパスワードをお入れください。";
        QTest::newRow("mismatch") << "old" << "new1" << "new2" << "「新しいパスワード」と「もう一度」の字が違います。";
        QTest::newRow("a trailing blank differs") << "old" << "new1" << "new1 "
                                                  << "「新しいパスワード」と「もう一度」の字が違います。";
    }
    void passwordProblem()
    {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, again);
        QFETCH(QString, problem);
        // No problem is nullopt, written as the empty text in the rows.
        QCOMPARE(my_page_answers::passwordProblem(current, next, again).value_or(QString()), problem);
    }

    void sections_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("success");
        QTest::newRow("password changed") << "password" << QByteArray(R"({"ok":true,"mailed":true})")
                                          << "パスワードを変更しました。" << true;
        QTest::newRow("password refused") << "password" << QByteArray(R"({"ok":false,"error":"いまのパスワードが違います。"})")
                                          << "いまのパスワードが違います。" << false;
        QTest::newRow("password refused, no reason") << "password" << QByteArray(R"({"ok":false})") << "" << false;
        QTest::newRow("password, no answer") << "password" << QByteArray() << kLineDown << false;
        // An ok answer without a usable address is still a failure here: there is no page to open,
        // so success is false in each cardPage row.
        QTest::newRow("card page ok without url") << "cardPage" << QByteArray(R"({"ok":true})") << kNotOpened << false;
        QTest::newRow("card page ok, empty url") << "cardPage" << QByteArray(R"({"ok":true,"url":""})") << kNotOpened << false;
        QTest::newRow("card page refused") << "cardPage" << QByteArray(R"({"ok":false,"error":"準備中です"})") << "準備中です"
                                           << false;
        QTest::newRow("card page refused, no reason") << "cardPage" << QByteArray(R"({"ok":false})") << kNotOpened << false;
        // A reason sent as a number is shown as its digits and does not fall back to kNotOpened.
        QTest::newRow("card page refused, number") << "cardPage" << QByteArray(R"({"ok":false,"error":503})") << "503" << false;
        QTest::newRow("card page, no answer") << "cardPage" << QByteArray() << kLineDown << false;
        QTest::newRow("card removed") << "cardRemove" << QByteArray(R"({"ok":true})") << "カードを削除しました。" << true;
        QTest::newRow("card removal refused") << "cardRemove" << QByteArray(R"({"ok":false})") << kCannotRead << false;
        QTest::newRow("card removal, no answer") << "cardRemove" << QByteArray() << kLineDown << false;
        QTest::newRow("applied for a later day")
            << "apply" << QByteArray(R"({"ok":true,"planned":20261130,"immediate":false})")
            << "退会のお申し出を承りました（退会の日 2026年11月30日）。" << true;
        QTest::newRow("withdrawn today, planned as digits")
            << "apply" << QByteArray(R"({"ok":true,"planned":"20261028","immediate":true})")
            << "退会のお手続きが完了いたしました（退会日 2026年10月28日）。" << true;
        // The application went through, so an unreadable day does not make it a failure; only the
        // date in the text becomes －.
        QTest::newRow("planned neither number nor digits")
            << "apply" << QByteArray(R"({"ok":true,"planned":"近日","immediate":false})")
            << "退会のお申し出を承りました（退会の日 －）。" << true;
        // 20261130.0 is a whole number in value but a real in JSON, and is not taken as a day. The
        // missing immediate is read as false, which gives the wording for a later day.
        QTest::newRow("planned as a real") << "apply" << QByteArray(R"({"ok":true,"planned":20261130.0})")
                                           << "退会のお申し出を承りました（退会の日 －）。" << true;
        QTest::newRow("application refused") << "apply" << QByteArray(R"({"ok":false,"error":"パスワードが違います。"})")
                                             << "パスワードが違います。" << false;
        // The text "true" is not the boolean true, so this counts as refused.
        QTest::newRow("application refused, no reason") << "apply" << QByteArray(R"({"ok":"true"})") << kCannotRead << false;
        QTest::newRow("application, no answer") << "apply" << QByteArray() << kLineDown << false;
        QTest::newRow("cancelled") << "cancel" << QByteArray(R"({"ok":true,"planned":null})")
                                   << "退会のお申し出を取り消しました。" << true;
        QTest::newRow("cancel refused") << "cancel" << QByteArray(R"({"ok":false,"error":""})") << kCannotRead << false;
    }
    void sections()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, answer);
        QFETCH(QString, text);
        QFETCH(bool, success);
        const std::optional<Json> a = answerOf(answer);
        my_page_answers::SectionNote note;
        // The last branch takes whatever kind is left, so a row of a new kind needs a branch of
        // its own above it.
        if (kind == QLatin1String("password"))
            note = my_page_answers::passwordAnswer(a);
        else if (kind == QLatin1String("cardPage"))
            note = my_page_answers::cardPageRefusal(a);
        else if (kind == QLatin1String("cardRemove"))
            note = my_page_answers::cardRemoveAnswer(a);
        else if (kind == QLatin1String("apply"))
            note = my_page_answers::withdrawApplyAnswer(a);
        else
            note = my_page_answers::withdrawCancelAnswer(a);
        QCOMPARE(note.text, text);
        QCOMPARE(note.success, success);
    }

    void cardPageAddress()
    {
        QCOMPARE(my_page_answers::cardPageAddress(answerOf(kCardPage)), kCardAddress);
        // Only ok changes; the url is still there, and must not be given out with a refusal.
        QVERIFY(!my_page_answers::cardPageAddress(answerOf(QByteArray(kCardPage).replace("true", "false"))));
        QVERIFY(!my_page_answers::cardPageAddress(answerOf(R"({"ok":true,"url":""})")));
        QVERIFY(!my_page_answers::cardPageAddress(std::nullopt));
        const my_page_answers::SectionNote opened = my_page_answers::cardPageOpened(true);
        QCOMPARE(opened.text, QStringLiteral("ブラウザでカードのご登録のページを開きました。ご登録が済むと、この欄が「あり」に変わります。"));
        QVERIFY(opened.success);
        const my_page_answers::SectionNote failed = my_page_answers::cardPageOpened(false);
        QCOMPARE(failed.text, kNotOpened);
        QVERIFY(!failed.success);
    }

    void planned_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<qint64>("day");  // -1: none
        QTest::newRow("integer") << QByteArray(R"({"planned":20261130})") << qint64(20261130);
        QTest::newRow("digits") << QByteArray(R"({"planned":"20261130"})") << qint64(20261130);
        QTest::newRow("words") << QByteArray(R"({"planned":"来月"})") << qint64(-1);
        QTest::newRow("null") << QByteArray(R"({"planned":null})") << qint64(-1);
        QTest::newRow("missing") << QByteArray(R"({})") << qint64(-1);
        QTest::newRow("beyond 64 bits") << QByteArray(R"({"planned":18446744073709551615})") << qint64(-1);
    }
    void planned()
    {
        QFETCH(QByteArray, answer);
        QFETCH(qint64, day);
        // -1 can stand for no day, since a yyyymmdd number is positive.
        QCOMPARE(my_page_answers::plannedOf(kvjson::parse(QByteArrayView(answer))).value_or(-1), day);
    }
};

// The .moc file is included below because the class with Q_OBJECT is declared in this .cpp file,
// and its meta-object code has to be compiled together with it.
KORVANE_TEST(TestMyPageAnswers)
#include "test_my_page_answers.moc"
