/*
 * Feeds JSON to the record readers and checks what they keep of it. The rec functions turn a
 * finished record back into plain JSON, so that a table row can hold its input and its expected
 * result as text; only the keys named in the expected result are compared. Further tests send
 * lists longer than the bounds and check the size that is left. A last test sends thousands of
 * random values through the readers to show that odd shapes neither throw nor break the limits.
 */
#include "support/json_compare.h"
#include "support/test_registry.h"
#include "util/ai/kv_ai_bounds.h"
#include "util/ai/kv_ai_game.h"
#include "util/ai/kv_ai_home.h"
#include "util/ai/kv_ai_result.h"
#include "util/json/json.h"

#include <QRandomGenerator>
#include <QTest>

// The records as plain JSON, so a row states what a reader kept in one line.
namespace {

// No value becomes JSON null, so a row can tell a missing number from 0.
Json recOpt(const std::optional<double>& v)
{
    return v ? Json(*v) : Json();
}

Json recOpt(const std::optional<qint64>& v)
{
    return v ? Json(*v) : Json();
}

Json recPoints(const QList<QPoint>& points)
{
    Json out = Json::array();
    for (const QPoint& p : points)
        out.push_back(Json::array({p.x(), p.y()}));
    return out;
}

// Entries without a value are written as null and not skipped, because the index of an entry is
// its place on the graph.
Json recReals(const KvAiReals& list)
{
    Json out = Json::array();
    for (const auto& v : list)
        out.push_back(recOpt(v));
    return out;
}

Json recText(const QString& text)
{
    return kvjson::fromQString(text);
}

// The keys are those of the input, d_wr and d_lead included, so expected and sent candidates read
// alike in a row.
Json recCand(const KvAiCand& c)
{
    return Json{{"x", c.x},           {"y", c.y},         {"wr", recOpt(c.wr)},        {"lead", recOpt(c.lead)},
                {"pv", recPoints(c.pv)}, {"d_wr", recOpt(c.dWr)}, {"d_lead", recOpt(c.dLead)}};
}

// A move is flattened to [colour, x, y], the same shape in which it is sent.
Json recGame(const KvAiGame& g)
{
    Json moves = Json::array();
    for (const KvAiMove& m : g.moves)
        moves.push_back(Json::array({recText(m.color), m.x, m.y}));
    return Json{{"size", g.size}, {"ab", recPoints(g.ab)}, {"aw", recPoints(g.aw)}, {"moves", moves}};
}

// Beside the stored fields this writes the answer of failed(), so rows can check that it follows
// from the status.
Json recJob(const KvAiJobBrief& j)
{
    return Json{{"id", j.id},
                {"type", recText(j.type)},
                {"status", recText(j.status)},
                {"charge", recText(j.charge)},
                {"error", recText(j.error)},
                {"left_sec", recOpt(j.leftSec)},
                {"failed", j.failed()}};
}

Json recHome(const KvAiHome& h)
{
    Json modes = Json::array();
    for (const KvAiMode& m : h.modes)
        modes.push_back(Json{{"mode", m.mode}, {"name", recText(m.name)}, {"minutes", m.minutes}, {"fee", m.fee}});
    Json saved = Json::array();
    for (const KvAiJobBrief& j : h.saved)
        saved.push_back(recJob(j));
    Json stages = Json::array();
    for (const auto& [from, to] : h.stages)
        stages.push_back(Json::array({from, to}));
    // Only the number of the chosen mode is recorded, which is enough to see which one was picked;
    // with no modes it is null.
    const std::optional<KvAiMode> my = h.myMode();
    return Json{{"enabled", h.enabled},        {"info_id", h.infoId},
                {"mode", h.mode},              {"my_mode", my ? Json(my->mode) : Json()},
                {"side", recText(h.side)},     {"notice", recText(h.notice)},
                {"is_player", h.isPlayer},     {"modes", modes},
                {"saved", saved},              {"stages", stages},
                {"question_max", h.questionMax}, {"max_turns", h.maxTurns},
                {"game", h.game ? recGame(*h.game) : Json()}};
}

// The record's layout is flatter than the input: wr and lead at the top come from the input's
// graph object, and those of a position from its actual object. Expected texts have to use this
// flat form.
Json recResult(const KvAiResult& r)
{
    Json pos = Json::array();
    for (const KvAiPos& p : r.pos) {
        Json cands = Json::array();
        for (const KvAiCand& c : p.cands)
            cands.push_back(recCand(c));
        pos.push_back(Json{{"t", p.t},
                           {"c", recText(p.c)},
                           {"wr", recOpt(p.actualWr)},
                           {"lead", recOpt(p.actualLead)},
                           {"cands", cands}});
    }
    Json good = Json::array();
    for (const KvAiGood& g : r.goodPos)
        good.push_back(Json::array({g.m, recOpt(g.gap)}));
    Json qs = Json::array();
    for (const KvAiQAnswer& q : r.questions) {
        Json reply = Json::array();
        for (const KvAiCand& c : q.reply)
            reply.push_back(recCand(c));
        qs.push_back(Json{{"t", q.t},
                          {"line", q.line},
                          {"k", q.k},
                          {"c", recText(q.c)},
                          {"side", recText(q.side)},
                          {"reply_c", recText(q.replyColor)},
                          {"base", recPoints(q.base)},
                          {"move", Json::array({q.move.x(), q.move.y()})},
                          {"wr", recOpt(q.wr)},
                          {"d_lead", recOpt(q.dLead)},
                          {"reply", reply}});
    }
    // Stays null unless the averages were read, which is how rows tell a refused avg from one with
    // empty values.
    Json avg;
    if (r.avg) {
        Json b = Json::array();
        Json w = Json::array();
        for (const auto& v : r.avg->b)
            b.push_back(recOpt(v));
        for (const auto& v : r.avg->w)
            w.push_back(recOpt(v));
        avg = Json{{"B", b}, {"W", w}};
    }
    Json bad = Json::array();
    for (const int m : r.bad)
        bad.push_back(m);
    return Json{{"type", recText(r.type)},   {"side", recText(r.side)},
                {"wr", recReals(r.graphWr)}, {"lead", recReals(r.graphLead)},
                {"loss_wr", recReals(r.lossWr)}, {"bad", bad},
                {"pos", pos},                {"good_pos", good},
                {"questions", qs},           {"avg", avg}};
}

// One reader by name, its record as JSON.
Json recRead(const QString& reader, const Json& input)
{
    // A name other than these three is read as a result, so a misspelt reader in a row doesn't
    // stop the test here but changes what is compared.
    if (reader == u"home")
        return recHome(KvAiHome::fromJson(input));
    if (reader == u"job")
        return recJob(KvAiJobBrief::fromJson(input));
    if (reader == u"game")
        return recGame(KvAiGame::fromJson(input));
    return recResult(KvAiResult::fromJson(input));
}

// The keys of a record's JSON picked out, so a row names only what it is about.
Json recPick(const Json& record, const Json& expected)
{
    Json out = Json::object();
    // The key is looked up with contains first, because reading an absent key from a constant JSON
    // object is not allowed. The marker text then makes the comparison fail and shows which key
    // was absent.
    for (const auto& [key, value] : expected.items())
        out[key] = record.contains(key) ? record[key] : Json("<missing>");
    return out;
}

// A random JSON value of any kind, for the readers' robustness.
Json recRandom(QRandomGenerator& rng, int depth)
{
    // These are names the readers look for. With random names nearly every object would look
    // empty, and the nested readers would hardly be reached.
    static const char* keys[] = {"enabled", "info_id", "mode", "side", "notice", "is_player", "modes", "saved",
                                 "stages", "range", "question_max", "game", "size", "ab", "aw", "moves", "id",
                                 "status", "left_sec", "type", "graph", "wr", "lead", "loss_wr", "bad", "good",
                                 "pos", "good_pos", "questions", "avg", "B", "W", "t", "c", "actual", "cands",
                                 "x", "y", "pv", "line", "k", "move", "reply", "reply_c", "base", "m", "gap"};
    // Cases 6 and 7 are the list and the object. Beyond depth 3 only cases 0 to 5 can be drawn,
    // which are plain values, so the recursion ends.
    switch (rng.bounded(depth > 3 ? 6 : 8)) {
    case 0:
        return Json();
    case 1:
        return rng.bounded(2) == 1;
    case 2:
        // Gives -1000 to 1000, so counts, ids and coordinates also turn up negative.
        return qint64(rng.bounded(2001)) - 1000;
    case 3:
        // Gives -0.5 up to 1.5, which leaves the range of a rate on both sides.
        return rng.generateDouble() * 2 - 0.5;
    case 4:
        // The second text begins like a number too large for a double but is not a number as a
        // whole, a hard case for lenient conversion.
        return std::string(rng.bounded(2) ? "B" : "1e999x");
    case 5:
        // The largest 64-bit integer tests the places where a number has to be narrowed to int.
        return Json(std::numeric_limits<qint64>::max());
    case 6: {
        Json list = Json::array();
        const int n = int(rng.bounded(6));
        for (int i = 0; i < n; ++i)
            list.push_back(recRandom(rng, depth + 1));
        return list;
    }
    default: {
        Json object = Json::object();
        const int n = int(rng.bounded(8));
        // Keys are drawn with repeats, and a later value replaces an earlier one, so the object
        // may have fewer than n entries.
        for (int i = 0; i < n; ++i)
            object[keys[rng.bounded(int(std::size(keys)))]] = recRandom(rng, depth + 1);
        return object;
    }
    }
}

}  // namespace

class TestAiRecords : public QObject {
    Q_OBJECT
private slots:
    // Each row names a reader, its input and the part of the record it is about. Keys that are
    // left out of the expected text are not checked, so a row that depends on a further field has
    // to name it.
    void readers_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");  // the keys of the record that the row is about
        QTest::newRow("home: defaults from nothing")
            << "home" << "{}"
            << R"({"enabled":false,"info_id":0,"mode":1,"my_mode":null,"side":"","is_player":false,"stages":[],"question_max":5,"max_turns":5,"game":null})";
        QTest::newRow("home: not an object") << "home" << "[1]" << R"({"enabled":false,"modes":[],"saved":[]})";
        // Only a JSON true sets a flag; the text "true" and the number 1 leave it false.
        QTest::newRow("home: flags only from true")
            << "home" << R"({"enabled":"true","is_player":1})" << R"({"enabled":false,"is_player":false})";
        // Text holding a number is converted and a real is cut, so "42" gives 42 and 2.9 gives 2.
        // What can't be read keeps the field's default, here 5, and not 0.
        QTest::newRow("home: numbers leniently")
            << "home" << R"({"info_id":"42","mode":2.9,"question_max":"x","max_turns":null})"
            << R"({"info_id":42,"mode":2,"question_max":5,"max_turns":5})";
        QTest::newRow("home: my mode by number, else the first")
            << "home" << R"({"mode":2,"modes":[{"mode":1,"name":"さっと"},{"mode":2,"name":"じっくり","fee":550}]})"
            << R"({"my_mode":2})";
        QTest::newRow("home: an unknown mode takes the first")
            << "home" << R"({"mode":9,"modes":[{"mode":1},{"mode":2}]})" << R"({"my_mode":1})";
        // 3 and "x" are dropped. The object that is left names neither number, minutes nor fee and
        // gets 1, 1 and 0.
        QTest::newRow("home: modes skip what is not an object")
            << "home" << R"({"modes":[3,{"name":"さっと"},"x"]})"
            << R"({"modes":[{"mode":1,"name":"さっと","minutes":1,"fee":0}]})";
        // A range needs exactly two values, inside an object. The second entry is kept with 0 for
        // its unreadable end, and [120,100] is kept although it runs backwards. The list index is
        // the stage's number, so [41,0] becomes the first stage after the skipped one.
        QTest::newRow("home: a stage of three values is skipped, so numbering shifts")
            << "home" << R"({"stages":[{"range":[1,40,9]},{"range":[41,"x"]},{"range":[90]},[1,2],{"range":[120,100]}]})"
            << R"({"stages":[[41,0],[120,100]]})";
        // Sizes 2 to 25 are accepted. One step outside on either side, here and in the next row,
        // the whole game is dropped and not corrected to a valid size.
        QTest::newRow("home: a game of size 1 is none")
            << "home" << R"({"game":{"size":1,"moves":[]}})" << R"({"game":null})";
        QTest::newRow("home: a game of size 26 is none")
            << "home" << R"({"game":{"size":26}})" << R"({"game":null})";
        QTest::newRow("home: a game that is a list is none") << "home" << R"({"game":[19]})" << R"({"game":null})";
        // The null entry is skipped, the id "8" becomes 8, and absent texts become empty. Only the
        // job with status failed reports failed as true.
        QTest::newRow("home: saved jobs")
            << "home" << R"({"saved":[{"id":7,"type":"A","status":"running","left_sec":30},null,{"id":"8","status":"failed"}]})"
            << R"({"saved":[{"id":7,"type":"A","status":"running","charge":"","error":"","left_sec":30,"failed":false},{"id":8,"type":"","status":"failed","charge":"","error":"","left_sec":null,"failed":true}]})";
        QTest::newRow("job: left_sec absent is none, not 0")
            << "job" << R"({"id":3,"status":"running"})" << R"({"left_sec":null})";
        // A plain number is a usable text, 5 giving "5", while a list has no sensible text and
        // gives an empty one.
        QTest::newRow("job: texts from numbers, not from lists")
            << "job" << R"({"status":5,"error":["x"],"charge":"charged"})"
            << R"({"status":"5","error":"","charge":"charged"})";
        // An unreadable coordinate becomes 0 for a placed stone but -1 for a move, since -1, -1 is
        // how a pass is held. [3] and ["W",4] are too short and are dropped, and the colour 2 is
        // kept as the text "2".
        QTest::newRow("game: a move of two values is skipped, a pass is -1")
            << "game" << R"({"size":"9","ab":[[2,2],[3],["a",1]],"moves":[["B",3,3],["W",4],["W",null,null],[2,"x",1]]})"
            << R"({"size":9,"ab":[[2,2],[0,1]],"aw":[],"moves":[["B",3,3],["W",-1,-1],["2",-1,1]]})";
        QTest::newRow("result: defaults from nothing")
            << "result" << "{}"
            << R"({"type":"A","side":"B","wr":[],"bad":[],"pos":[],"questions":[],"avg":null})";
        // "x" and null keep their places as no value, so 0.6 remains the third entry. A true is
        // not taken as 1, and a lead that is no list gives an empty one.
        QTest::newRow("result: graph only from an object; none stays in place")
            << "result" << R"({"graph":{"wr":[0.5,"x",0.6,null],"lead":3},"loss_wr":[0.1,true]})"
            << R"({"wr":[0.5,null,0.6,null],"lead":[],"loss_wr":[0.1,null]})";
        QTest::newRow("result: graph as a list is nothing") << "result" << R"({"graph":[[0.5]]})" << R"({"wr":[]})";
        // Here order in the list carries no position, so unreadable entries are removed: five sent
        // values leave 12, 30 and 7.
        QTest::newRow("result: bad drops what is no number")
            << "result" << R"({"bad":[12,"x",null,"30",7.9]})" << R"({"bad":[12,30,7]})";
        QTest::newRow("result: avg with both sides")
            << "result" << R"({"avg":{"B":[0.8,0.5,"x",0.7],"W":[1,2,3,4]}})"
            << R"({"avg":{"B":[0.8,0.5,null,0.7],"W":[1.0,2.0,3.0,4.0]}})";
        // Averages need both sides with four values each. If one side is absent or, as in the next
        // row, has five, neither side is kept.
        QTest::newRow("result: avg without W is the empty map")
            << "result" << R"({"avg":{"B":[0.8,0.5,1.1,0.7]}})" << R"({"avg":null})";
        QTest::newRow("result: avg with five values is the empty map")
            << "result" << R"({"avg":{"B":[1,2,3,4,5],"W":[1,2,3,4]}})" << R"({"avg":null})";
        // Within a pv a point needs at least two values: [4] is dropped, and [5,"x",1] stays as
        // [5,-1] with its third value ignored. The 7 among the candidates is skipped. In the
        // second position, actual is a list and so gives neither wr nor lead.
        QTest::newRow("result: positions and candidates")
            << "result"
            << R"({"pos":[{"t":"12","c":"W","actual":{"wr":0.4,"lead":"x"},"cands":[{"x":3,"y":"q","wr":0.6,"pv":[[3,3],[4],[5,"x",1]],"d_lead":-1.5},7]},{"actual":[0.5]}]})"
            << R"({"pos":[{"t":12,"c":"W","wr":0.4,"lead":null,"cands":[{"x":3,"y":-1,"wr":0.6,"lead":null,"pv":[[3,3],[5,-1]],"d_wr":null,"d_lead":-1.5}]},{"t":0,"c":"B","wr":null,"lead":null,"cands":[]}]})";
        // An unreadable m becomes 0 and the entry stays, and an absent gap is none and not 0.
        QTest::newRow("result: good moves")
            << "result" << R"({"good_pos":[{"m":"x","gap":2},{"m":40}]})" << R"({"good_pos":[[0,2.0],[40,null]]})";
        // A move that is too short gives [0,0] as a whole, so its 3 is not used. The reply colour
        // is the opposite of c, hence W for the default B.
        QTest::newRow("result: a question answer's defaults; move [3] is [0, 0]")
            << "result" << R"({"type":"Q","questions":[{"move":[3]}]})"
            << R"({"questions":[{"t":0,"line":-1,"k":0,"c":"B","side":"B","reply_c":"W","base":[],"move":[0,0],"wr":null,"d_lead":null,"reply":[]}]})";
        // An absent side follows c, and an empty reply_c counts as not given, so W leads to B. In
        // the move, "4" is converted and "x" becomes 0.
        QTest::newRow("result: a question's side from c, reply colour from c")
            << "result" << R"({"questions":[{"t":31,"line":0,"k":2,"c":"W","move":["4","x"],"base":[[1,1],[2]],"reply_c":""}]})"
            << R"({"questions":[{"t":31,"line":0,"k":2,"c":"W","side":"W","reply_c":"B","base":[[1,1]],"move":[4,0],"wr":null,"d_lead":null,"reply":[]}]})";
        // Values that were sent win over the derived ones: side is W although c is B, and the
        // reply has the same colour as c.
        QTest::newRow("result: a question's own side and reply colour")
            << "result" << R"({"questions":[{"c":"B","side":"W","reply_c":"B","reply":[{"x":1,"y":2}]}]})"
            << R"({"questions":[{"t":0,"line":-1,"k":0,"c":"B","side":"W","reply_c":"B","base":[],"move":[0,0],"wr":null,"d_lead":null,"reply":[{"x":1,"y":2,"wr":null,"lead":null,"pv":[],"d_wr":null,"d_lead":null}]}]})";
    }
    void readers()
    {
        QFETCH(QString, reader);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const Json want = kvjson::parse(expected);
        // The record is cut down to the keys of the expected JSON before the comparison, so new
        // fields in a record don't break older rows.
        KV_COMPARE_JSON(recPick(recRead(reader, kvjson::parse(input)), want), want);
    }

    // Positions are found by their t and not by index: 5 is absent though 4 and 9 are there. Two
    // entries have t 9; the first carries W and the second falls back to B, so W shows that the
    // first one wins.
    void posAt()
    {
        const KvAiResult r = KvAiResult::fromJson(kvjson::parse(QByteArrayView(R"({"pos":[{"t":4},{"t":9,"c":"W"},{"t":9}]})")));
        QVERIFY(!r.posAt(5));
        QVERIFY(r.posAt(9));
        QCOMPARE(r.posAt(9)->c, QStringLiteral("W"));
    }

    // Lists are cut at their bounds, whatever the service sent.
    void bounds_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("kept");
        // The expected sizes come from the bounds themselves, so changing a bound needs no new
        // numbers as long as the sizes sent stay above it.
        const int points = int(kv_ai_bounds::kPoints);
        QTest::newRow("moves") << "moves" << points + 500 << points;
        QTest::newRow("graph points") << "graph" << points * 3 << points;
        QTest::newRow("positions") << "pos" << points + 1 << points;
        QTest::newRow("candidates") << "cands" << 400 << int(kv_ai_bounds::kCands);
        QTest::newRow("a line") << "pv" << 5000 << int(kv_ai_bounds::kLine);
        QTest::newRow("saved jobs") << "saved" << 2000 << int(kv_ai_bounds::kJobs);
        QTest::newRow("a text") << "notice" << 100000 << int(kv_ai_bounds::kText);
    }
    void bounds()
    {
        QFETCH(QString, what);
        QFETCH(int, sent);
        QFETCH(int, kept);
        Json list = Json::array();
        // Three shapes are built from the same count, because each reader drops entries of the
        // wrong shape and the size would then say nothing about the bound. This one is [colour, x,
        // y] for moves.
        for (int i = 0; i < sent; ++i)
            list.push_back(Json::array({"B", i % 19, i % 17}));
        Json points = Json::array();
        for (int i = 0; i < sent; ++i)
            points.push_back(Json::array({i % 19, i % 17}));
        Json objects = Json::array();
        // One object serves three lists: t is for positions, id for saved jobs, and candidates get
        // by with their defaults.
        for (int i = 0; i < sent; ++i)
            objects.push_back(Json{{"t", i}, {"id", i}});
        qsizetype got = -1;
        if (what == u"moves") {
            got = KvAiGame::fromJson(Json{{"moves", list}}).moves.size();
        } else if (what == u"graph") {
            Json reals = Json::array();
            for (int i = 0; i < sent; ++i)
                reals.push_back(0.5);
            got = KvAiResult::fromJson(Json{{"graph", {{"wr", reals}}}}).graphWr.size();
        } else if (what == u"pos") {
            got = KvAiResult::fromJson(Json{{"pos", objects}}).pos.size();
        } else if (what == u"cands") {
            got = KvAiPos::fromJson(Json{{"cands", objects}}).cands.size();
        } else if (what == u"pv") {
            got = KvAiCand::fromJson(Json{{"pv", points}}).pv.size();
        } else if (what == u"saved") {
            got = KvAiHome::fromJson(Json{{"saved", objects}}).saved.size();
        } else {
            // The last branch is the notice. Its letters are plain ASCII, so one byte sent is one
            // unit of the QString and the sizes can be compared directly.
            got = KvAiHome::fromJson(Json{{"notice", std::string(size_t(sent), 'a')}}).notice.size();
        }
        QCOMPARE(got, qsizetype(kept));
    }

    // Whatever shape the service's answer takes, every reader keeps within its bounds and
    // never throws.
    void randomAnswers()
    {
        // The fixed seed gives the same values on each run, so a round number from a failure
        // message leads back to the same input.
        QRandomGenerator rng(20261215);
        for (int round = 0; round < 3000; ++round) {
            const Json value = recRandom(rng, 0);
            try {
                // The same value goes to six readers, although at most one could expect its shape.
                // It may also be null, a number or a text at the top, not just an object.
                const KvAiHome home = KvAiHome::fromJson(value);
                const KvAiResult result = KvAiResult::fromJson(value);
                const KvAiJobBrief job = KvAiJobBrief::fromJson(value);
                const KvAiGame game = KvAiGame::fromJson(value);
                const KvAiPos pos = KvAiPos::fromJson(value);
                const KvAiQAnswer q = KvAiQAnswer::fromJson(value);
                QVERIFY(home.saved.size() <= kv_ai_bounds::kJobs);
                // The size limits are checked for a game inside a home record; for the game read
                // on its own below, only the number of moves is checked.
                QVERIFY(!home.game || (home.game->size >= 2 && home.game->size <= 25));
                QVERIFY(result.pos.size() <= kv_ai_bounds::kPoints);
                QVERIFY(pos.cands.size() <= kv_ai_bounds::kCands);
                QVERIFY(q.base.size() <= kv_ai_bounds::kLine);
                QVERIFY(game.moves.size() <= kv_ai_bounds::kPoints);
                QVERIFY(job.status.size() <= kv_ai_bounds::kText);
            } catch (const std::exception& e) {
                // The message holds the round and the full input, so a failing value can be copied
                // into a row of its own.
                QFAIL(qPrintable(QStringLiteral("round %1 threw %2 on %3")
                                     .arg(round)
                                     .arg(QString::fromUtf8(e.what()), kvjson::toQString(kvjson::dump(value)))));
            }
        }
    }
};

KORVANE_TEST(TestAiRecords)
#include "test_ai_records.moc"
