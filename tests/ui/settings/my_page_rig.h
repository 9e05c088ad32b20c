#pragma once

#include "localservice/local_service.h"
#include "net/api/kv_relogin.h"
#include "support/card_browser.h"
#include "support/dialog_probe.h"
#include "support/settle.h"
#include "support/signed_in.h"
#include "ui/frame/kv_message_line.h"
#include "ui/frame/kv_navigator.h"
#include "ui/settings/my_page_tab.h"
#include "ui/settings/open_settings_with_my_page.h"
#include "ui/settings/settings_screen.h"
#include "util/app/url_opener.h"
#include "util/async/manual_clock.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

// Named, as the tests' lambdas hold it.
namespace my_page_test {

// The lobby requests of the member page, as the local service records them.
inline const QString kMemberInfo = QStringLiteral("/lobby/member_info");
inline const QString kChangeNames = QStringLiteral("/lobby/change_names");
inline const QString kChangePassword = QStringLiteral("/lobby/change_password");
inline const QString kCreditState = QStringLiteral("/lobby/fee_credit_state");
inline const QString kCardPage = QStringLiteral("/lobby/fee_card_page");
inline const QString kCardRemove = QStringLiteral("/lobby/fee_card_remove");
inline const QString kWithdrawState = QStringLiteral("/lobby/withdraw_state");
inline const QString kWithdrawApply = QStringLiteral("/lobby/withdraw_apply");

// The local service with a member signed in, a window with one page, and the browser
// launcher replaced by one that records what it was handed and visits it: the member
// page of tests.
class MyPageRig {
public:
    ManualClock clock;
    LocalService service;
    KvNavigator navigator;
    std::optional<QString> token;
    QList<QUrl> opened;            // what the launcher was handed
    bool launcherAnswers = true;   // false: it never answers
    CardBrowser browser{service};  // visits the card pages it is handed

    MyPageRig()
    {
        token = startSignedIn(service);
        KvRelogin::begin(
            [this](const QString& name, const QString&) {
                const MemberBook::Member m = service.members().enter(name);
                return Pending<std::optional<QString>>::resolved(service.members().issue(m, MemberBook::TokenKind::ws));
            },
            QStringLiteral("taro"), QStringLiteral("x"));
        _previousLauncher = setBrowserLauncher([this](const QUrl& url) {
            opened.append(url);
            browser.visit(url);
            if (!launcherAnswers)
                return _neverAnswered.pending();
            return Pending<bool>::resolved(true);
        });
        navigator.resize(900, 800);
        navigator.push(new KvPage);
        navigator.show();
    }
    ~MyPageRig()
    {
        setBrowserLauncher(_previousLauncher);
        KvRelogin::end();
    }
    MyPageRig(const MyPageRig&) = delete;
    MyPageRig& operator=(const MyPageRig&) = delete;

    bool ready() const { return token.has_value(); }
    FaultScript& faults() { return service.faults(); }

    Pending<std::monostate> open() { return openSettingsWithMyPage(navigator.currentPage(), token, service.lobbyUrl()); }
    // Opens the screen on its member page; false when it did not come.
    bool openMyPage()
    {
        open();
        if (!QTest::qWaitFor([this] { return screen() != nullptr; }))
            return false;
        screen()->selectTab(SettingsScreen::myPage);
        return true;
    }
    SettingsScreen* screen() const { return qobject_cast<SettingsScreen*>(navigator.currentPage()); }
    MyPageTab* page() const { return screen() ? screen()->myPageTab() : nullptr; }

    template <class W>
    W* find(const QString& name) const
    {
        return page() ? page()->findChild<W*>(name) : nullptr;
    }
    template <class W>
    W* findIn(const QString& section, const QString& name) const
    {
        QWidget* s = find<QWidget>(section);
        return s ? s->findChild<W*>(name) : nullptr;
    }
    // The shown value of a data row.
    QString value(const QString& label, const QString& section = QString()) const
    {
        QLabel* shown = section.isEmpty() ? find<QLabel>(label) : findIn<QLabel>(section, label);
        return shown ? shown->text() : QStringLiteral("<no row>");
    }
    // The message line of a section, as "ok: text", "error: text" or "" when none shows.
    QString message(const QString& section) const
    {
        QWidget* s = find<QWidget>(section);
        KvMessageLine* line = s ? s->findChild<KvMessageLine*>() : nullptr;
        if (!line || line->isHidden() || line->text().isEmpty())
            return QString();
        return (line->isError() ? QStringLiteral("error: ") : QStringLiteral("ok: ")) + line->text();
    }
    // Whether a text is shown anywhere on the member page.
    bool shows(const QString& text) const
    {
        if (page())
            for (QLabel* label : page()->findChildren<QLabel*>())
                if (label->text() == text && label->isVisibleTo(page()))
                    return true;
        return false;
    }
    void press(QPushButton* button) const
    {
        QVERIFY(button);
        spinEvents();  // a part that has just appeared is laid out first, as on screen
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void type(QLineEdit* field, const QString& text) const
    {
        QVERIFY(field);
        field->clear();
        field->insert(text);  // as typed or pasted, Japanese included
    }
    bool waitCount(const QString& path, int n, int capMs = 5000)
    {
        return QTest::qWaitFor([&] { return service.faults().count(path) >= n; }, capMs);
    }
    // Closes the screen as "設定取消" does.
    void closeScreen()
    {
        if (SettingsScreen* s = screen())
            QTest::mouseClick(s->findChild<QWidget*>(QStringLiteral("cancel")), Qt::LeftButton);
    }

private:
    BrowserLauncher _previousLauncher;
    Promise<bool> _neverAnswered;
};

}  // namespace my_page_test
