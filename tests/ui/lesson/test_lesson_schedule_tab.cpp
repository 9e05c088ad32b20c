#include "net/lobby/lobby_client.h"
#include "support/lesson_rig.h"
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "util/app/url_opener.h"
#include "util/async/manual_clock.h"
#include "util/store/handi_store_stub.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

const QString kReservePath = QStringLiteral("/api/lesson/reserve");
const QString kFailText = QStringLiteral("通信の具合をお確かめください。");
constexpr qint64 kToday = 20261028;

QComboBox* comboNamed(const QWidget* root, const QString& name)
{
    for (QComboBox* box : root->findChildren<QComboBox*>(name))
        if (box->isVisibleTo(root))
            return box;
    return nullptr;
}

QList<QComboBox*> visibleCombos(const QWidget* root)
{
    QList<QComboBox*> out;
    for (QComboBox* box : root->findChildren<QComboBox*>())
        if (box->isVisibleTo(root))
            out.append(box);
    return out;
}

// The shown entries of the visible drop-downs, in order.
QStringList comboTexts(const QWidget* root)
{
    QStringList out;
    for (const QComboBox* box : visibleCombos(root))
        out.append(box->currentText());
    return out;
}

int openDialogs(const QWidget* root)
{
    int n = 0;
    for (const KvDialog* dialog : root->findChildren<KvDialog*>())
        n += dialog->isOpen() ? 1 : 0;
    return n;
}

void choose(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
    spinEvents();
}

QString totalShown(const QWidget* root)
{
    for (const QLabel* label : root->findChildren<QLabel*>(QStringLiteral("totalAmount")))
        if (label->isVisibleTo(root))
            return label->text();
    return {};
}

bool cardWarningShown(const QWidget* root)
{
    for (const QWidget* w : root->findChildren<QWidget*>(QStringLiteral("cardWarning")))
        if (w->isVisibleTo(root))
            return true;
    return false;
}

}  // namespace

class TestLessonScheduleTab : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<LessonRig> _rig;
    qint64 _pro = 0;

    // A member and a teacher 山田 with slots today: 19:00 open, 06:30 (started 2 h 35 ago,
    // open), 05:00 (started over 4 h ago), 20:00 full.
    bool memberWithSlots(bool card = true)
    {
        if (!_rig->signIn(QStringLiteral("星野"), false))
            return false;
        _pro = _rig->book().addResidentTeacher(QStringLiteral("山田"), QStringLiteral("七段"), LessonBook::Terms{});
        _rig->slot(_pro, kToday, QStringLiteral("19:00"));
        _rig->slot(_pro, kToday, QStringLiteral("06:30"));
        _rig->slot(_pro, kToday, QStringLiteral("05:00"));
        _rig->slot(_pro, kToday, QStringLiteral("20:00"), 2, 2);
        if (card)
            _rig->service->lessons().setCardCheck([](qint64) { return true; });
        return true;
    }

private slots:
    void init()
    {
        _clock = std::make_unique<ManualClock>();
        _rig = std::make_unique<LessonRig>();
    }
    void cleanup()
    {
        setBrowserLauncher({});
        _rig.reset();
        _clock.reset();
    }

    void memberPicksAndBookable()
    {
        QVERIFY(memberWithSlots());
        QVERIFY(_rig->open());
        QCOMPARE(_rig->rows(), 4);
        QCOMPARE(_rig->cells(0), (QStringList{"10月28日(水)", "05:00", "山田", "2 / 2", "60分", "1,650円", "550円", "330円"}));
        QVERIFY(LessonRig::shows(_rig->page, QStringLiteral("［申し込む］は、一覧から指導枠をお選びになると押せます（行を押すと反転します）。")));
        QVERIFY(!_rig->enabled(QStringLiteral("申し込む")));
        // Rows come by time: 05:00, 06:30, 19:00, 20:00.
        const QList<bool> bookable = {false, true, true, false};
        for (int row = 0; row < 4; ++row) {
            _rig->tapRow(row);
            QVERIFY(_rig->st()._pickSlotId);
            QCOMPARE(_rig->enabled(QStringLiteral("申し込む")), bookable[row]);
        }
        QVERIFY(LessonRig::shows(_rig->page, QStringLiteral("選んでいるもの＝10月28日(水) 20:00　山田　残り 0 / 2　最大60分")));
        _rig->tapRow(3);
        QVERIFY(!_rig->st()._pickSlotId);
        QVERIFY(!_rig->enabled(QStringLiteral("申し込む")));
        // The pick survives a reload while its row remains.
        _rig->tapRow(2);
        const qint64 picked = *_rig->st()._pickSlotId;
        _rig->st()._reload();
        QVERIFY(!_rig->enabled(QStringLiteral("申し込む")));
        QVERIFY(!_rig->enabled(QStringLiteral("◀ 前の月")));
        QVERIFY(_rig->settle());
        QCOMPARE(_rig->st()._pickSlotId, picked);
        // Next month: no slots, the member's empty text, the pick gone.
        QTest::mouseClick(_rig->button(QStringLiteral("次の月 ▶")), Qt::LeftButton);
        QVERIFY(_rig->settle());
        QCOMPARE(_rig->st()._ym, 202611);
        QVERIFY(!_rig->st()._pickSlotId);
        QCOMPARE(_rig->rows(), 0);
        if (qEnvironmentVariableIsSet("LESSON_SHOTS")) {
            QTest::mouseClick(_rig->button(QStringLiteral("◀ 前の月")), Qt::LeftButton);
            QVERIFY(_rig->settle());
            _rig->tapRow(2);
            _rig->navigator->grab().save(qEnvironmentVariable("LESSON_SHOTS") + "/schedule_member.png");
        }
    }

    void fiveMinuteSlotAsksForAnother()
    {
        QVERIFY(_rig->signIn(QStringLiteral("星野"), false));
        _pro = _rig->book().addResidentTeacher(QStringLiteral("山田"), QStringLiteral("七段"), LessonBook::Terms{});
        _rig->slot(_pro, kToday, QStringLiteral("19:00"), 1, 0, 5);
        QVERIFY(_rig->open());
        _rig->tapRow(0);
        QVERIFY(_rig->enabled(QStringLiteral("申し込む")));
        QTest::mouseClick(_rig->button(QStringLiteral("申し込む")), Qt::LeftButton);
        spinEvents();
        QVERIFY(!_rig->dialog());
        QCOMPARE(_rig->st()._msg, QStringLiteral("指導枠をお選びください。"));
        QVERIFY(!_rig->st()._inFlow);
    }

    void bookingStartsAndTotal()
    {
        QVERIFY(memberWithSlots());
        // Conditions of 45 minutes (no choice) and a last booking of 30 minutes with a comment.
        LessonBook::Reserve last;
        last.slot = 1;
        last.member = _rig->memberId;
        last.minutes = 30;
        last.withComment = true;
        _rig->book().addReserve(last);
        QVERIFY(_rig->open());
        _rig->tapRow(2);
        QTest::mouseClick(_rig->button(QStringLiteral("申し込む")), Qt::LeftButton);
        spinEvents();
        KvDialog* dialog = _rig->dialog();
        QVERIFY(dialog);
        QCOMPARE(comboTexts(dialog), (QStringList{"30分", "あり（＋550円）", "1子"}));
        QCOMPARE(totalShown(dialog), QStringLiteral("3,190円（税込み）"));
        QVERIFY(!cardWarningShown(dialog));
        auto* stones = comboNamed(dialog, QStringLiteral("handiStones"));
        QVERIFY(stones && !stones->isEnabled());
        // Each choice repaints the total.
        choose(visibleCombos(dialog).at(0), 3);
        QCOMPARE(totalShown(dialog), QStringLiteral("3,520円（税込み）"));
        choose(visibleCombos(dialog).at(1), 0);
        QCOMPARE(totalShown(dialog), QStringLiteral("2,970円（税込み）"));
        QVERIFY(pressDialogButton(_rig->navigator.get(), QStringLiteral("やめる")));
        QVERIFY(_rig->settle());
        QCOMPARE(_rig->faults().count(kReservePath), 0);
        QVERIFY(!_rig->st()._dialogRepaint);
    }

    void bookingSendsOnce()
    {
        StoreSandbox sandbox;
        QVERIFY(memberWithSlots());
        QVERIFY(_rig->open());
        _rig->tapRow(2);
        const qint64 picked = *_rig->st()._pickSlotId;
        QPushButton* book = _rig->button(QStringLiteral("申し込む"));
        _rig->doubleClick(book);
        spinEvents();
        QCOMPARE(openDialogs(_rig->navigator.get()), 1);
        KvDialog* dialog = _rig->dialog();
        QVERIFY(dialog);
        auto* tick = dialog->findChild<QCheckBox*>(QStringLiteral("handiTick"));
        QVERIFY(tick && tick->isEnabled());
        tick->setChecked(true);
        spinEvents();
        choose(comboNamed(dialog, QStringLiteral("handiStones")), 1);
        const int slotsRead = _rig->faults().count(LessonRig::kSlotsPath);
        const int homeRead = _rig->faults().count(LessonRig::kHomePath);
        _rig->faults().script(kReservePath, Fault::late(1000));
        QPushButton* yes = dialogButton(dialog, QStringLiteral("この内容で申し込む"));
        _rig->doubleClick(yes);
        // Between the answer of the dialog and that of the request, presses send nothing.
        spinEvents();
        QVERIFY(!_rig->enabled(QStringLiteral("申し込む")));
        QVERIFY(!_rig->enabled(QStringLiteral("次の月 ▶")));
        _clock->advance(1000);
        QVERIFY(_rig->settle());
        QCOMPARE(_rig->faults().count(kReservePath), 1);
        QCOMPARE(_rig->lastBody(kReservePath),
                 QByteArray(R"({"slot_id":)") + QByteArray::number(picked)
                     + R"(,"with_comment":false,"pay_method":3,"minutes":60,"reference_no":""})");
        QCOMPARE(handi_store_stub::loadHandiDown(QString::number(_rig->memberId)), 2);
        QVERIFY(!_rig->st()._pickSlotId);
        QVERIFY(_rig->st()._msgOk);
        QCOMPARE(_rig->faults().count(LessonRig::kSlotsPath), slotsRead + 1);
        QCOMPARE(_rig->faults().count(LessonRig::kHomePath), homeRead + 1);
    }

    void failedBookingChangesNothing()
    {
        StoreSandbox sandbox;
        QVERIFY(memberWithSlots());
        QVERIFY(_rig->open());
        _rig->tapRow(2);
        const qint64 picked = *_rig->st()._pickSlotId;
        QTest::mouseClick(_rig->button(QStringLiteral("申し込む")), Qt::LeftButton);
        spinEvents();
        _rig->faults().script(kReservePath, Fault::answerWith(200, R"({"ok":1,"error":"満席です"})"));
        const int slotsRead = _rig->faults().count(LessonRig::kSlotsPath);
        QVERIFY(pressDialogButton(_rig->navigator.get(), QStringLiteral("この内容で申し込む")));
        QVERIFY(_rig->settle());
        // "ok" 1 is not the JSON true.
        QVERIFY(!_rig->st()._msgOk);
        QCOMPARE(_rig->st()._pickSlotId, picked);
        QCOMPARE(_rig->faults().count(LessonRig::kSlotsPath), slotsRead);
        QVERIFY(!handi_store_stub::loadHandiDown(QString::number(_rig->memberId)));
    }
};

KORVANE_TEST(TestLessonScheduleTab)
#include "test_lesson_schedule_tab.moc"
