/*
 * Drives the dialog that asks a member for a usual rank, over a plain page and against a local
 * service. init() builds the clock, the rig with its listening service, a member token and a shown
 * navigator; ask() then opens the dialog and puts its eventual answer into _declared. The tests
 * work the dialog through its widgets and compare the visible labels, _declared, and the requests
 * and connections the service saw. Faults have to be scripted before the sending button is
 * pressed, and a request has to arrive before the clock is moved.
 */
#include "support/test_registry.h"
#include "ui/login/declare_rank_dialog_323.h"
#include "ui/login/login_rig.h"
#include "util/async/manual_clock.h"

#include <QComboBox>
#include <QLabel>

namespace {

const QString kDeclarePath = QStringLiteral("/lobby/declare_rank");
const QString kDeclareNoAnswer =
    QStringLiteral("サーバから答えがありません。少しおいて、もう一度［登録する］を押してください。");

// The last two entries share the value 30 but differ in both texts, so a lookup by value can be
// told from a lookup by list position.
const QList<KvRankChoice> kDeclareChoices{{20, QStringLiteral("10級"), QStringLiteral("12級")},
                                          {30, QStringLiteral("初段"), QStringLiteral("2級")},
                                          {30, QStringLiteral("初段（別）"), QStringLiteral("3級")}};

// Hidden labels are left out. isVisible() is also false while a parent is hidden, so the navigator
// must be shown before these texts mean anything.
QStringList declareShownTexts(const KvDialog* dialog)
{
    QStringList texts;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        if (label->isVisible())
            texts << label->text();
    return texts;
}

}  // namespace

// The dialog over a plain page, against the lobby of a local service.
class TestDeclareRankDialog323 : public QObject {
    Q_OBJECT
private:
    // Created before the rig and reset after it, so the clock outlives everything the rig holds.
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<LoginRig> _rig;
    QString _token;
    // Unset while the dialog has given no answer, true once the rank counts as declared, false
    // when the member goes back or nothing could be asked.
    std::optional<bool> _declared;

    KvDialog* dialog() const { return openDialog(_rig->navigator.get()); }

    void ask(const QList<KvRankChoice>& choices, const std::optional<QString>& token)
    {
        // Starts from unset, so a value seen afterwards comes from this call.
        _declared.reset();
        declare_rank_dialog_323::askDeclareRankViaLobby(_rig->navigator->currentPage(), choices,
                                                        _rig->service.lobbyUrl(), token)
            .then(this, [this](bool declared) { _declared = declared; });
        spinEvents();
    }

    void choose(int index) { dialog()->findChild<QComboBox*>()->setCurrentIndex(index); }

private slots:
    void init()
    {
        _clock = std::make_unique<ManualClock>();
        _rig = std::make_unique<LoginRig>();
        QVERIFY(_rig->listen());
        _token = _rig->issuedWsToken(QStringLiteral("taro"));
        QVERIFY(!_token.isEmpty());
        // The navigator is set up by hand with a bare KvPage, so no login screen takes part.
        _rig->navigator = std::make_unique<KvNavigator>();
        _rig->navigator->resize(900, 700);
        _rig->navigator->push(new KvPage);
        _rig->navigator->show();
    }
    void cleanup()
    {
        _rig.reset();
        _clock.reset();
    }

    void nothingWithoutTokenOrChoices_data()
    {
        QTest::addColumn<int>("token");  // 0 none, 1 empty, 2 the member's
        QTest::addColumn<bool>("choices");
        QTest::newRow("no token") << 0 << true;
        QTest::newRow("empty token") << 1 << true;
        QTest::newRow("no choices") << 2 << false;
    }
    void nothingWithoutTokenOrChoices()
    {
        QFETCH(int, token);
        QFETCH(bool, choices);
        // QtTest runs the _data slot before init(), when no token has been issued yet, so the row
        // carries a code and the real token is filled in here.
        const std::optional<QString> given =
            token == 0 ? std::nullopt : std::optional<QString>(token == 1 ? QString() : _token);
        ask(choices ? kDeclareChoices : QList<KvRankChoice>(), given);
        // An unset optional does not equal false, so this also checks that the answer has arrived.
        QCOMPARE(_declared, false);
        QVERIFY(!dialog());
        QCOMPARE(_rig->service.lobby().connectionCount(), 0);
    }

    void choosingAndDeclaring()
    {
        ask(kDeclareChoices, _token);
        QVERIFY(dialog());
        QVERIFY(declareShownTexts(dialog()).contains(QStringLiteral("ふだんの段級位をお選びください")));
        QVERIFY(declareShownTexts(dialog()).contains(QStringLiteral(
            "※選べるのは一度だけです。あとで変えるときは、事務局へお申し出ください。")));
        auto* list = dialog()->findChild<QComboBox*>();
        QCOMPARE(list->placeholderText(), QStringLiteral("ふだんの段級位"));
        QCOMPARE(list->count(), 3);
        QVERIFY(!dialogButton(dialog(), QStringLiteral("登録する"))->isEnabled());
        // A tap outside does not close it.
        QTest::mouseClick(dialog(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(dialog());

        // Two choices with one value: either makes the first of them the chosen one.
        choose(2);
        // Index 2 holds 30 with "3級", yet the text names "2級": the value 30 leads to index 1, the
        // first entry that has it.
        QVERIFY(declareShownTexts(dialog()).contains(
            QStringLiteral("コルヴァン段級位は「2級」から始まります（ふだんの段級位の2段級下・新しくご登録の方と同じです）。")));
        QVERIFY(dialogButton(dialog(), QStringLiteral("登録する"))->isEnabled());
        QVERIFY(pressDialogButton(_rig->navigator.get(), QStringLiteral("登録する")));
        QTRY_COMPARE(_declared, true);
        QVERIFY(!dialog());
        const std::optional<LocalRequest> sent = _rig->service.faults().last(kDeclarePath);
        QCOMPARE(kvjson::stringOr(sent->json(), "token"), _token);
        // The value of the choice is sent, not its list index.
        QCOMPARE(sent->json()["normal"].get<qint64>(), 30);
        // The line lived as long as the dialog.
        QTRY_COMPARE(_rig->service.lobby().connectionCount(), 0);
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("note");
        QTest::newRow("refused") << QByteArray(R"({"type":"error","code":"bad_rank","error":"その段級位は申告できません。"})")
                                 << false << QStringLiteral("その段級位は申告できません。");
        // The code "declared" counts as success although the type is "error". The note stays empty
        // because answers() returns before comparing it.
        QTest::newRow("declared before")
            << QByteArray(R"({"type":"error","code":"declared","error":"段級位は、もう登録されています。"})") << true
            << QString();
        // The service's "db" does not reach the member; the general text about the connection
        // stands in its place.
        QTest::newRow("technical refusal") << QByteArray(R"({"type":"error","code":"x","error":"db"})") << false
                                           << kUnreachableText();
    }
    void answers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, done);
        QFETCH(QString, note);
        // The script serves one request, so the second press below gets the service's normal
        // answer.
        _rig->service.faults().script(kDeclarePath, Fault::answerWith(200, answer));
        ask(kDeclareChoices, _token);
        choose(1);
        QVERIFY(pressDialogButton(_rig->navigator.get(), QStringLiteral("登録する")));
        if (done) {
            QTRY_COMPARE(_declared, true);
            return;
        }
        QTRY_VERIFY(declareShownTexts(dialog()).contains(note));
        // Unset, not false: a refusal leaves the question open and the dialog in use.
        QVERIFY(!_declared);
        // The member may send again; the service now takes it.
        QVERIFY(dialogButton(dialog(), QStringLiteral("登録する"))->isEnabled());
        QVERIFY(pressDialogButton(_rig->navigator.get(), QStringLiteral("登録する")));
        QTRY_COMPARE(_declared, true);
    }

    void noAnswerInTime()
    {
        _rig->service.faults().script(kDeclarePath, Fault::never());
        ask(kDeclareChoices, _token);
        choose(0);
        QVERIFY(pressDialogButton(_rig->navigator.get(), QStringLiteral("登録する")));
        // The request must have reached the service before the clock moves, so that the time limit
        // is already running.
        QTRY_COMPARE(_rig->service.faults().count(kDeclarePath), 1);
        // While sending, the list and both buttons wait.
        QVERIFY(!dialog()->findChild<QComboBox*>()->isEnabled());
        QVERIFY(!dialogButton(dialog(), QStringLiteral("ログインの画面に戻る"))->isEnabled());
        QVERIFY(!dialogButton(dialog(), QStringLiteral("登録する"))->isEnabled());
        _clock->advance(8'000);
        QTRY_VERIFY(declareShownTexts(dialog()).contains(kDeclareNoAnswer));
        QVERIFY(dialogButton(dialog(), QStringLiteral("ログインの画面に戻る"))->isEnabled());
        QVERIFY(!_declared);
    }

    void backToTheLogin()
    {
        ask(kDeclareChoices, _token);
        choose(1);
        QVERIFY(pressDialogButton(_rig->navigator.get(), QStringLiteral("ログインの画面に戻る")));
        QTRY_COMPARE(_declared, false);
        // Going back gives false without sending the rank selected in the list.
        QCOMPARE(_rig->service.faults().count(kDeclarePath), 0);
        QTRY_COMPARE(_rig->service.lobby().connectionCount(), 0);
    }

private:
    static QString kUnreachableText()
    {
        return QStringLiteral("いまサーバーにつながりませんでした。少し時間をおいて、もう一度お試しください。");
    }
};

KORVANE_TEST(TestDeclareRankDialog323)
#include "test_declare_rank_dialog_323.moc"
