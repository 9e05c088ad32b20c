#pragma once

#include "localservice/local_service.h"
#include "net/mail/mail_anticipation_client.h"
#include "net/mail/mail_room_state.h"
#include "support/await_outcome.h"
#include "support/slow_build.h"
#include "ui/frame/kv_dialog.h"
#include "ui/mail/mail_room_screen.h"
#include "util/json/json.h"

#include "mail_service_fixture.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSize>
#include <QTest>

#include <memory>

// The mail room of 太郎 on a navigator, against the local service on free ports, and a
// second member's client for what other members do.
class MailRoomFixture : public MailServiceFixture {
public:
    QPointer<MailRoomScreen> room;

    // 太郎's room entered at `entry` with those kinds, as the tests open it.
    MailRoomArgs roomArgs(const QString& entry = QStringLiteral("交遊メール対局"),
                          const QStringList& kinds = {QStringLiteral("ranking"), QStringLiteral("friendly"),
                                                      QStringLiteral("free")}) const
    {
        MailRoomArgs args;
        args.displayName = kMe;
        args.room = entry;
        args.kinds = kinds;
        args.memberTypeLabel = QStringLiteral("正会員");
        args.apiBase = service->generalBase();
        return args;
    }
    // The room entered at `entry` with those kinds, after its first refresh.
    bool open(const QString& entry = QStringLiteral("交遊メール対局"),
              const QStringList& kinds = {QStringLiteral("ranking"), QStringLiteral("friendly"), QStringLiteral("free")})
    {
        return openWith(roomArgs(entry, kinds));
    }
    // The room of `args` with a client of 太郎 logged in, after its first refresh, on the
    // navigator: made `window` big at the first opening, over a page the room can leave to.
    bool openWith(MailRoomArgs args, QSize window = {960, 820})
    {
        auto* client = new MailAnticipationClient(service->mailBase());
        const auto login = awaitOutcome(client->login(kMe, QStringLiteral("pw")));
        if (!login || !login->ok())
            return false;
        args.client = client;
        if (!navigator)
            showNavigator(window);
        const int before = service->faults().count(QStringLiteral("/api/mail/pending_sends"));
        room = new MailRoomScreen(std::move(args));
        navigator->push(room);
        return QTest::qWaitFor(
            [&] { return service->faults().count(QStringLiteral("/api/mail/pending_sends")) > before; },
            5000 * kSlowBuildFactor);
    }
    MailRoomState& st() { return room->state(); }

    // A logged-in client of another member.
    std::unique_ptr<MailAnticipationClient> member(const QString& name)
    {
        auto client = std::make_unique<MailAnticipationClient>(service->mailBase());
        awaitOutcome(client->login(name, QStringLiteral("pw")));
        return client;
    }

    template <class D = KvDialog>
    D* dialog(const char* name) const
    {
        return navigator->findChild<D*>(QLatin1String(name));
    }
    static QPushButton* button(QWidget* parent, const QString& text)
    {
        for (QPushButton* b : parent->findChildren<QPushButton*>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }
    static bool shows(QWidget* parent, const QString& text)
    {
        for (QLabel* label : parent->findChildren<QLabel*>())
            if (label->text() == text && label->isVisible())
                return true;
        return false;
    }
    // The text of the information dialog now open; empty when none is.
    QString infoText() const
    {
        KvDialog* info = dialog("mailInfo");
        if (!info)
            return {};
        for (QLabel* label : info->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                return label->text();
        return {};
    }
    // Closes the information dialog with 了解.
    bool acknowledge()
    {
        KvDialog* info = dialog("mailInfo");
        QPushButton* ok = info ? button(info, QStringLiteral("了解")) : nullptr;
        if (!ok)
            return false;
        ok->click();
        return QTest::qWaitFor([&] { return !dialog("mailInfo"); });
    }
    // The body of the last request to a path.
    Json lastBody(const QString& path) const
    {
        const std::optional<LocalRequest> request = service->faults().last(path);
        return request ? request->json() : Json();
    }
    // Presses the room's own button of that face.
    bool press(const QString& text)
    {
        QPushButton* b = button(room, text);
        if (!b || !b->isEnabled())
            return false;
        b->click();
        return true;
    }
    // A JSON value as its text, to compare.
    static QString js(const Json& value) { return kvjson::toQString(kvjson::dump(value)); }
};
