/*
 * Checks the JSON a game reference writes for its moves, with the expected arrays parsed from
 * literal text so that both sides are compared as JSON values.
 */
#include "support/json_compare.h"
#include "support/test_registry.h"
#include "util/ai/kv_ai_game_ref.h"

#include <QTest>

namespace {

Json aiRefJson(const char* text)
{
    return kvjson::parse(QByteArrayView(text));
}

}  // namespace

class TestKvAiGameRef : public QObject {
    Q_OBJECT
private slots:
    // One [colour, x, y] per move in order: the colour as text, a pass with null points.
    void wireMoves()
    {
        const KvAiGameRef ref{QStringLiteral("1001"), QStringLiteral("net"),
                              {aiRefJson(R"({"color":"B","x":3,"y":15})"),
                               aiRefJson(R"({"color":"W","x":null,"y":null})"),
                               aiRefJson(R"({"color":2,"x":0,"y":1})"), aiRefJson(R"({"x":4})")},
                              9};
        // The number 2 turns into the text "2". A move holding only x still gives three entries:
        // the absent colour becomes the text "null", the absent y a JSON null.
        KV_COMPARE_JSON(ref.wireMoves(), aiRefJson(R"([["B",3,15],["W",null,null],["2",0,1],["null",4,null]])"));
        KV_COMPARE_JSON(KvAiGameRef().wireMoves(), Json::array());
    }
};

KORVANE_TEST(TestKvAiGameRef)
#include "test_kv_ai_game_ref.moc"
