/*
 * Follows the one live settings object behind gEnvSettings() through binding to an owner, editing
 * and saving. Binding has to come before the edits, because it puts the fields back to their
 * defaults and then applies what is stored for that owner. Saving writes the live fields as JSON
 * text under the bound owner's key, or nothing at all when the name is blank.
 */
#include "support/store_sandbox.h"
#include "support/test_registry.h"
#include "util/json/json.h"
#include "util/store/desktop_local_storage.h"
#include "util/store/env_settings_global.h"

#include <QFileInfo>
#include <QTest>

namespace {

// Compared byte for byte, so key order and "1.0" against "1" matter. The closing "ver" is what
// lets a stored stance of 2 load again as 2.
const QByteArray kStoredDefaults =
    R"({"replaySpeed":1.0,"kentouUpper":18,"moveInvalidSec":0.3,"guideDisabled":false,"guideAutoEndSec":3,)"
    R"("guideAutoEndDeny":true,"stance":1,"stancePlain":false,"mode":0,"boardStone":0,"boardSize":1,)"
    R"("boardColor":1,"ver":299})";

}  // namespace

class TestEnvSettingsGlobal : public QObject {
    Q_OBJECT
private slots:
    void storedFormOfDefaults()
    {
        QCOMPARE(kvjson::dumpBytes(envSettingsToSave(GameEnvSettings())), kStoredDefaults);
    }

    void savesUnderTheTrimmedOwner()
    {
        StoreSandbox box;
        bindEnvSettingsOwner(QStringLiteral("  太郎  "));
        gEnvSettings().stance = 2;
        gEnvSettings().boardSize = 4;
        saveEnvSettingsNow();
        QByteArray stored = kStoredDefaults;
        stored.replace(R"("stance":1)", R"("stance":2)").replace(R"("boardSize":1)", R"("boardSize":4)");
        QCOMPARE(DesktopLocalStorage::value(QStringLiteral("kv_env_settings:太郎")), QString::fromUtf8(stored));
        // The settings are a JSON text held as a string inside the store's own JSON, so their
        // quotes appear escaped in the file.
        QCOMPARE(box.readStore(), "{\"kv_env_settings:太郎\":\"" + QByteArray(stored).replace("\"", "\\\"") + "\"}");

        bindEnvSettingsOwner(QStringLiteral("太郎"));
        QCOMPARE(gEnvSettings().stance, 2);
        QCOMPARE(gEnvSettings().boardSize, 4);
    }

    void bindingStartsFromDefaultsInPlace()
    {
        StoreSandbox box;
        DesktopLocalStorage::setValue(QStringLiteral("kv_env_settings:花子"), QStringLiteral(R"({"mode":3,"stance":2})"));
        GameEnvSettings& live = gEnvSettings();
        live.boardColor = 3;
        bindEnvSettingsOwner(QStringLiteral("花子"));
        QCOMPARE(live.mode, 3);
        QCOMPARE(live.stance, 1);  // no "ver": an old object's 2 is not 質問
        QCOMPARE(live.boardColor, 1);

        bindEnvSettingsOwner(QStringLiteral("次郎"));
        // The object must stay at the same address across binds, or references such as live would
        // go stale.
        QCOMPARE(&gEnvSettings(), &live);
        QCOMPARE(kvjson::dumpBytes(envSettingsToSave(live)), kStoredDefaults);
    }

    void blankOwnerStoresNothing()
    {
        StoreSandbox box;
        bindEnvSettingsOwner(QStringLiteral("   "));
        gEnvSettings().mode = 3;
        saveEnvSettingsNow();
        QVERIFY(!QFileInfo::exists(box.storeFile()));
        QCOMPARE(gEnvSettings().mode, 3);
    }
};

KORVANE_TEST(TestEnvSettingsGlobal)
#include "test_env_settings_global.moc"
