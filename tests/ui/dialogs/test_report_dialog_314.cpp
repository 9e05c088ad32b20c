/*
 * Covers reporting a chat line: the button and its painted icon, the marking of a picked line, and
 * the dialog that sends the report. The dialog tests hold the Pending<bool> that report() returns,
 * press buttons by their label, and check both the text on screen and the value the answer settles
 * to. That value is true once the service has accepted the report, and false after a cancel or a
 * failure. Delays and notice lifetimes run on the rig's clock, while replies arrive through the
 * event loop.
 */
#include "localservice/local_service.h"
#include "net/api/server_addresses.h"
#include "support/await_outcome.h"
#include "support/dialog_probe.h"
#include "support/settle.h"
#include "support/test_registry.h"
#include "ui/dialogs/dialog_rig.h"
#include "ui/dialogs/report_dialog_314.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/frame/kv_text_area.h"
#include "util/json/json.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <memory>

namespace {

const QString kReportPath = QStringLiteral("/api/community/report");
// The markup is deliberate: it must reach both the dialog's label and the sent JSON unchanged.
const KvReportPick kPick{QStringLiteral("花子"), QStringLiteral("<b>ひどい</b> 書き込み")};

}  // namespace

class TestReportDialog314 : public QObject {
    Q_OBJECT
private:
    DialogRig _rig;

    // Joins the visible labels of the open dialog with '|', or returns an empty string when none
    // is open. Hidden labels are skipped, so a text counts when the member can see it.
    // QLabel::text() gives the source string, so tags appear literally.
    QString openText() const
    {
        KvDialog* dialog = openDialog(_rig.navigator.get());
        if (!dialog)
            return {};
        QStringList texts;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (label->isVisible())
                texts << label->text();
        return texts.join(u'|');
    }

    // The place name has blanks around it on purpose; the sent "spot" is expected without them.
    // Leaving the token out leads to the failure path.
    Pending<bool> report(const std::optional<QString>& token)
    {
        return report_dialog_314::showKvReportDialog(_rig.navigator->currentPage(), _rig.service->generalBase(), kPick,
                                                     QStringLiteral("lobby"), QStringLiteral(" 公式対局室 "), token);
    }

private slots:
    void init() { QVERIFY(_rig.start()); }
    void cleanup() { _rig.stop(); }

    void buttonSize_data()
    {
        QTest::addColumn<qreal>("height");
        QTest::addColumn<qreal>("side");
        QTest::addColumn<QSize>("size");
        // The rows agree with a side of height − 4, held between 14 and 30, and a width of side +
        // 8: 17 gives 13, raised to 14, and so a width of 22.
        QTest::newRow("message view, held at 14") << 17.0 << 14.0 << QSize(22, 17);
        QTest::newRow("lobby chat") << 26.0 << 22.0 << QSize(30, 26);
        QTest::newRow("tall, held at 30") << 40.0 << 30.0 << QSize(38, 40);
    }
    void buttonSize()
    {
        QFETCH(qreal, height);
        QFETCH(qreal, side);
        QFETCH(QSize, size);
        KvReportButton button([] {}, height);
        QCOMPARE(KvReportButton::iconSide(height), side);
        QCOMPARE(button.size(), size);
        QCOMPARE(button.toolTip(), QStringLiteral("事務局へのお知らせ（通報）"));
        QCOMPARE(button.accessibleName(), QStringLiteral("通報"));
    }

    void buttonWithoutActionIsFaintAndInert()
    {
        KvReportButton live([] {}, 26);
        KvReportButton inert({}, 26);
        QVERIFY(live.isEnabled());
        QVERIFY(!inert.isEnabled());
        inert.show();
        QTest::mouseClick(&inert, Qt::LeftButton);  // nothing to run, nothing breaks
        // The red dot of the icon: full red when live, faded towards the background when not.
        const QImage on = live.grab().toImage();
        const QImage off = inert.grab().toImage();
        // At height 26 the icon side is 22, leaving a margin of 2 above. The dot sits at 3.4 of 24
        // grid units, so y = 2 + round(3.12) = 5, and x is the middle, 15.
        const QPoint dot(live.width() / 2, 2 + qRound(22 * 3.4 / 24));
        QVERIFY2(qRed(on.pixel(dot)) > 180 && qGreen(on.pixel(dot)) < 90, qPrintable(QString::number(on.pixel(dot), 16)));
        // Fading red towards a light background shows in the green channel, which is low in the
        // full red.
        QVERIFY(qGreen(off.pixel(dot)) > qGreen(on.pixel(dot)) + 60);
    }

    void buttonRunsItsAction()
    {
        int taps = 0;
        KvReportButton button([&taps] { ++taps; }, 28);
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(taps, 1);
    }

    void kobanIcon_data()
    {
        // The icon is drawn on a grid of 24 by 24 units; each point lies well inside one colour,
        // away from blended edges.
        QTest::addColumn<QPointF>("at");  // in grid units
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("red dot") << QPointF(12, 3.4) << QRgb(0xFFD32F2F);
        QTest::newRow("roof") << QPointF(12, 8) << QRgb(0xFF37474F);
        QTest::newRow("box") << QPointF(6, 20) << QRgb(0xFF37474F);
        QTest::newRow("white cross") << QPointF(12, 16.3) << QRgb(0xFFFFFFFF);
        QTest::newRow("outside") << QPointF(1, 22) << QRgb(0);
    }
    void kobanIcon()
    {
        QFETCH(QPointF, at);
        QFETCH(QRgb, colour);
        // 240 × 120: the shorter side holds the 24 units, so one unit is 5 pixels.
        QImage image(240, 120, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, and the "outside" row expects full transparency.
        image.fill(Qt::transparent);
        QPainter canvas(&image);
        KvKobanPainter().paint(canvas, image.size());
        canvas.end();
        // No offset is added, so the icon must sit at the left of the wide image: the red dot is
        // read at pixel (60, 17). Hex strings make a failed colour comparison readable.
        QCOMPARE(QString::number(image.pixel(int(at.x() * 5), int(at.y() * 5)), 16), QString::number(colour, 16));
    }

    void pickDeco()
    {
        // A line that is not picked gets no decoration at all, not an empty one.
        QVERIFY(!report_dialog_314::kvReportPickDeco(false));
        const auto light = report_dialog_314::kvReportPickDeco(true);
        QVERIFY(light);
        QCOMPARE(light->border, QColor::fromRgba(0xFFC62828));
        QCOMPARE(light->width, 1.5);
        QCOMPARE(light->radius, 2.0);
        QCOMPARE(light->fill, QColor::fromRgba(0xFFFFEBEE));
        // The second flag drops the fill but keeps the decoration itself, which is dereferenced
        // here.
        QVERIFY(!report_dialog_314::kvReportPickDeco(true, true)->fill);
    }

    void pickFirstNotice()
    {
        report_dialog_314::kvReportPickFirst(_rig.navigator->currentPage());
        QCOMPARE(_rig.navigator->snackBar()->currentText(), QStringLiteral("通報する書き込みを、先に押して選んでください。"));
        // The notice lasts 4000 ms: still there at 3999, gone one millisecond later.
        _rig.clock->advance(3999);
        QVERIFY(!_rig.navigator->snackBar()->currentText().isEmpty());
        _rig.clock->advance(1);
        QVERIFY(_rig.navigator->snackBar()->currentText().isEmpty());
    }

    void reportIsSentAndAcknowledged()
    {
        // Nothing is fetched beforehand, so the dialog is already open when the call returns and
        // needs no polling.
        Pending<bool> answer = report(_rig.wsToken);
        QVERIFY(openText().contains(QStringLiteral("事務局へのお知らせ（通報）")));
        // The line shows as typed, markup and all.
        QVERIFY(openText().contains(kPick.text));
        auto* note = openDialog(_rig.navigator.get())->findChild<KvTextArea*>();
        QTest::keyClicks(note, QStringLiteral("   "));  // blanks only: an empty note
        QVERIFY(pressDialogButton(_rig.navigator.get(), QStringLiteral("知らせる")));
        // Checked before the event loop can bring the reply: while the report is being sent, it
        // can no longer be cancelled.
        QVERIFY(!dialogButton(openDialog(_rig.navigator.get()), QStringLiteral("やめる"))->isEnabled());
        QTRY_VERIFY(openText().contains(QStringLiteral("事務局へお知らせしました。ありがとうございました。")));
        QVERIFY(!answer.isDone());  // until the member has read the result
        QVERIFY(pressDialogButton(_rig.navigator.get(), QStringLiteral("了解")));
        QCOMPARE(settled(answer), true);
        QCOMPARE(_rig.service->community().reports().size(), 1);
        // The spot is trimmed and the blank note becomes "", but the reported text is passed on
        // exactly as written.
        QCOMPARE(kvjson::dump(_rig.service->community().reports().first()),
                 std::string(R"({"place":"lobby","spot":"公式対局室","target":"花子","text":"<b>ひどい</b> 書き込み","note":""})"));
    }

    void cancelSendsNothing()
    {
        Pending<bool> answer = report(_rig.wsToken);
        QVERIFY(pressDialogButton(_rig.navigator.get(), QStringLiteral("やめる")));
        QCOMPARE(settled(answer), false);
        QVERIFY(!openDialog(_rig.navigator.get()));
        QCOMPARE(_rig.service->faults().count(kReportPath), 0);
    }

    void failureNamesTheSupportAddress()
    {
        Pending<bool> answer = report(std::nullopt);  // no token: refused before sending
        QVERIFY(pressDialogButton(_rig.navigator.get(), QStringLiteral("知らせる")));
        // The failure text replaces the form in the dialog, and the answer stays open until the
        // member confirms it.
        QTRY_VERIFY(openText().contains(QStringLiteral("お知らせできませんでした。お手数ですが、")
                                        + server_addresses::supportMail() + QStringLiteral(" へお知らせください。")));
        QVERIFY(pressDialogButton(_rig.navigator.get(), QStringLiteral("了解")));
        QCOMPARE(settled(answer), false);
        // Shows that the refusal happened on this side: no request reached the service.
        QCOMPARE(_rig.service->faults().count(kReportPath), 0);
    }

    void screenClosedWhileSending()
    {
        _rig.service->faults().script(kReportPath, Fault::late(1000));
        Pending<bool> answer = report(_rig.wsToken);
        QVERIFY(pressDialogButton(_rig.navigator.get(), QStringLiteral("知らせる")));
        // Waits until the service has the request, so that the page closes during sending and not
        // before it.
        QTRY_COMPARE(_rig.service->faults().count(kReportPath), 1);
        _rig.navigator->pop();
        QVERIFY(!openDialog(_rig.navigator.get()));
        _rig.clock->advance(1000);
        // Closing the page takes the dialog away but does not abandon the answer: the report was
        // accepted, so it must still settle to true.
        const auto outcome = awaitOutcome(answer);
        QVERIFY(outcome && outcome->ok());
        QCOMPARE(outcome->value(), true);
        QVERIFY(!openDialog(_rig.navigator.get()));  // no result dialog over the page below
    }

    void noteHoldsTwoHundredCharacters()
    {
        Pending<bool> answer = report(_rig.wsToken);
        auto* note = openDialog(_rig.navigator.get())->findChild<KvTextArea*>();
        // Text set in one go must obey the limit as well: 250 characters are cut to 200, and the
        // counter shows the shortened length.
        note->setPlainText(QString(250, u'あ'));
        QCOMPARE(note->toPlainText().size(), 200);
        QCOMPARE(note->counter()->text(), QStringLiteral("200/200"));
        QVERIFY(pressDialogButton(_rig.navigator.get(), QStringLiteral("やめる")));
    }
};

KORVANE_TEST(TestReportDialog314)
#include "test_report_dialog_314.moc"
