/*
 * Feeds the state the messages a study room sends and compares the result field by field. Each row
 * of the large table names a starting situation, a JSON array of events and the expected fields as
 * text. events() builds the state, applies the situation, passes the events in order to _onEvent()
 * and reads each field through eventsField(). The rows lean on the member being 太郎, on a 9 by 9
 * board and on the fixture's 40 moves with lines v1 and v2. A second, smaller test does the same
 * for error texts passed to _onError().
 */
#include "support/test_registry.h"
#include "study_state_fixture.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// An empty optional reads "none", so it cannot be confused with an id or move number of 0.
QString eventsText(const std::optional<qint64>& n)
{
    return n ? QString::number(*n) : u"none"_s;
}

QString eventsNumbers(const QList<int>& numbers)
{
    QStringList out;
    for (const int n : numbers)
        out << QString::number(n);
    return out.join(u',');
}

// One field of the state as text, by a name of the test's own.
QString eventsField(const ReviewScreenState& s, const QString& name, const QStringList& snacks)
{
    // The prefix "feed:" has five characters, and what follows is the whole key, which may hold a
    // colon itself: "feed:R:3" looks up "R:3". Testing with contains() first tells a key that was
    // never set from an empty list.
    if (name.startsWith(u"feed:"))
        return s._feedLines.contains(name.mid(5)) ? s._feedLines[name.mid(5)].join(u'|') : u"none"_s;
    // A line reads as its number of moves, a slash and its comment, so "4/" means four moves and
    // no comment.
    if (name.startsWith(u"line:")) {
        const RefNode* node = s._sess.tree.node(name.mid(5));
        return node ? QString::number(node->moves.size()) + u'/' + node->comment : u"none"_s;
    }
    if (name.startsWith(u"comment:")) {
        const int n = name.mid(8).toInt();
        return s._sess.comments.contains(n) ? s._sess.comments[n] : u"none"_s;
    }
    QStringList members;
    // The watcher flag is printed as 0 or 1: a watcher called 甲 reads "甲/1".
    for (const review_275::KtMember& m : s._members)
        members << m.name + u'/' + QString::number(int(m.watch));
    // The whole table is built on each call, whichever name is asked for, so every entry must be
    // readable in any state. That is why the optional values go through eventsText() or
    // has_value() and lastMember tests for an empty list.
    const QHash<QString, QString> fields{
        {u"watchOnly"_s, QString::number(s._watchOnly)},
        {u"canKaiwa"_s, QString::number(s._canKaiwa)},
        {u"kaiwaWhy"_s, s._kaiwaWhy},
        {u"canText"_s, QString::number(s._canText)},
        {u"textMenuOnly"_s, QString::number(s._textMenuOnly)},
        {u"aiProOn"_s, QString::number(s._aiProOn)},
        {u"joinNotice"_s, s._joinNotice},
        {u"members"_s, members.join(u' ')},
        {u"memberCount"_s, QString::number(s._members.size())},
        {u"lastMember"_s, s._members.isEmpty() ? QString() : s._members.last().name},
        {u"roomMarks"_s, QString::number(s._roomMarks)},
        {u"tab"_s, QString::number(s._tab)},
        {u"toKaiwa"_s, QString::number(s._toKaiwa)},
        {u"composer"_s, s._composer},
        {u"notice"_s, s._notice},
        {u"realMoves"_s, QString::number(s._realMoves.size())},
        {u"cursor"_s, QString::number(s._cursor)},
        {u"theme"_s, s._theme},
        {u"trialActive"_s, QString::number(s._trialActive)},
        {u"trial"_s, QString::number(s._trial.size())},
        {u"setupBlack"_s, QString::number(s._sess.setupBlack.size())},
        {u"setupFromBoard"_s, QString::number(s._setupFromBoard)},
        {u"layers"_s, studyLayers(s)},
        {u"markSel"_s, QString::number(s._markSel.size())},
        {u"feedNums"_s, eventsNumbers(s._feedNums)},
        {u"feedNumsKey"_s, s._feedNumsKey},
        {u"kaiwa"_s, s._kaiwaLines.join(u'|')},
        {u"followOn"_s, QString::number(s._followOn)},
        {u"followTheme"_s, s._followTheme},
        {u"followCursor"_s, QString::number(s._followCursor)},
        {u"followTrialFrom"_s, eventsText(s._followTrialFrom)},
        {u"followTrial"_s, QString::number(s._followTrial.size())},
        {u"followSelNums"_s, eventsNumbers(s._followSelNums)},
        {u"insLetters"_s, s._insLetters.join(u',')},
        {u"menuPending"_s, QString::number(s._menuPending.has_value())},
        {u"aiProRunning"_s, QString::number(s._aiProRunning)},
        {u"aiProDoneId"_s, eventsText(s._aiProDoneId)},
        {u"snacks"_s, snacks.join(u'|')},
    };
    // A name that is not in the table gives "?", so a misspelt field makes its row fail instead of
    // passing unnoticed.
    return fields.value(name, u"?"_s);
}

}  // namespace

class TestReviewRoomEvents : public QObject {
    Q_OBJECT
private slots:
    // Events in order on a room study of the fixture (40 moves, v1 and v2), the member
    // 太郎; "before" sets up: "trial" a trial line on the game, "commit" a trial sent,
    // "marks" marks on the shown position, "menu" a menu line awaiting the room,
    // "follow" following 花子 at v1 move 12, "v2" showing v2, "lb" a label insertion.
    // "expect" lists "field=value" lines that must hold afterwards.
    void events_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("events");
        QTest::addColumn<QStringList>("expect");
        // The values must be streamed in the order of the columns added above: before, events,
        // expect.
        const auto row = [](const char* name, const QString& before, const QString& events, const QStringList& expect) {
            QTest::newRow(name) << before << events << expect;
        };
        // Joining as a watcher also opens tab 5 and turns chat mode on. The 3 in the member list
        // is not a member and is skipped, a null can_text reads as allowed, and a null snapshot
        // leaves the game and lines alone.
        row("joined as watcher", {},
            uR"([{"type":"joined","role":"watch","members":[{"name":"甲","role":"watch"},3],"notice":"ようこそ","can_kaiwa":false,"kaiwa_why":"理由","text_menu_only":null,"can_text":null,"ai_pro":true,"snapshot":null}])"_s,
            {u"watchOnly=1"_s, u"tab=5"_s, u"toKaiwa=1"_s, u"canKaiwa=0"_s, u"kaiwaWhy=理由"_s, u"canText=1"_s,
             u"aiProOn=1"_s, u"notice=ようこそ"_s, u"joinNotice=ようこそ"_s, u"members=甲/1"_s, u"realMoves=40"_s,
             u"line:v1=4/"_s});
        // The grant is given as the text "true", not as a boolean, and must not count.
        row("joined as player", {}, uR"([{"type":"joined","role":"join","ai_pro":"true"}])"_s,
            {u"watchOnly=0"_s, u"tab=2"_s, u"toKaiwa=0"_s, u"aiProOn=0"_s, u"notice="_s});
        // The draft placed by events() is cleared only when menu texts are demanded and free texts
        // are refused. The next row allows free texts, and the draft stays.
        row("menu texts only empties the composer", {},
            uR"([{"type":"joined","role":"join","text_menu_only":true,"can_text":false}])"_s,
            {u"composer="_s, u"textMenuOnly=1"_s, u"canText=0"_s});
        row("menu texts with free texts keeps it", {},
            uR"([{"type":"joined","role":"join","text_menu_only":true,"can_text":true}])"_s, {u"composer=下書き"_s});
        // Without moves in the snapshot the 40 known ones stay, while its tree replaces the old
        // one, so v1 is gone. The feed drops the blank line but keeps the leading space of the
        // next; the line's own comment keeps its line break.
        row("snapshot without moves keeps the game's", {},
            uR"([{"type":"joined","snapshot":{"game":{"size":9},"comments":{"3":"三手目\n\n よし"},"ref_tree":{"nodes":[{"id":"v5","parent":"R","moves":[],"comment":"図\n"}]}}}])"_s,
            {u"realMoves=40"_s, u"cursor=40"_s, u"setupBlack=1"_s, u"setupFromBoard=0"_s, u"feed:R:3=三手目| よし"_s,
             u"feed:v5=図"_s, u"line:v1=none"_s, u"line:v5=0/図\n"_s});
        // Here the snapshot does bring moves: they replace the game, the cursor goes to the new
        // end at 3 and the setup stone is gone. The member's trial survives.
        row("snapshot with moves takes them", u"trial"_s,
            uR"([{"type":"joined","snapshot":{"game":{"size":9,"moves":[["B",0,0],["W",1,1],["B",2,2]]}}}])"_s,
            {u"realMoves=3"_s, u"cursor=3"_s, u"setupBlack=0"_s, u"trialActive=1"_s});
        // While somebody holds the board, the view is followed and the member's own line and
        // cursor stay put. This holds even though the view is signed with the member's own name.
        row("snapshot view while busy follows", {},
            uR"([{"type":"joined","snapshot":{"game":{"size":9},"signal":{"state":"busy","holder":"花子"},"view":{"by":"太郎","theme":"R","cursor":7}}}])"_s,
            {u"followOn=1"_s, u"followCursor=7"_s, u"theme=R"_s, u"cursor=40"_s});
        // With the board free, the view changes the shown line itself. Its cursor of 99 lies
        // beyond the 40 moves, and 40 stands.
        row("snapshot view while free sets the line", u"v2"_s,
            uR"([{"type":"joined","snapshot":{"game":{"size":9},"signal":{"state":"free"},"view":{"theme":"R","cursor":99}}}])"_s,
            {u"followOn=0"_s, u"theme=R"_s, u"cursor=40"_s});
        row("snapshot view of a missing line", u"v2"_s,
            uR"([{"type":"joined","snapshot":{"game":{"size":9},"view":{"theme":"v1","cursor":3}}}])"_s,
            {u"theme=v2"_s, u"followOn=0"_s});
        // A board size of 30 makes the snapshot unreadable as a whole: its empty moves, its marks
        // and its talk are all left aside. The role sent beside it still applies.
        row("refused snapshot applies the grants only", u"marks"_s,
            uR"([{"type":"joined","role":"watch","snapshot":{"game":{"size":30,"moves":[]},"symbols":{"1,1":{"t":"CR"}},"kaiwa":[{"by":"甲","text":"x"}]}}])"_s,
            {u"watchOnly=1"_s, u"tab=5"_s, u"realMoves=40"_s, u"line:v1=4/"_s, u"layers=R:40:1,1=CR/ 2,2=SQ/"_s,
             u"kaiwa="_s, u"notice=検討室から届いた検討の内容を読めませんでした。"_s});
        // The old marks are replaced. A point needs exactly two whole numbers from 0 to 8, so 9,0
        // and -1,0 and 1,x and 1,2,3 fall out. So do the unknown kind ZZ, the mark that is mere
        // text and the position whose value is 5.
        row("snapshot marks by position", u"marks"_s,
            uR"([{"type":"joined","snapshot":{"game":{"size":9},"symbols":{"pos":{"R:5":{"symbols":{"1,2":{"t":"TR"},"3,3":{"t":"LB","label":"A"},"9,0":{"t":"CR"},"1,x":{"t":"CR"},"1,2,3":{"t":"CR"},"2,2":{"t":"ZZ"},"4,4":"CR","0,0":{"t":"SH"},"-1,0":{"t":"CR"}}},"v1":{"symbols":{"0,1":{"t":"MA"}}},"bad":5}}}}])"_s,
            {u"layers=R:5:0,0=SH/ 1,2=TR/ 3,3=LB/A; v1:0,1=MA/"_s});
        // Marks that come without positions are filed under R:0, not under the position shown.
        row("snapshot marks of the older form", u"marks"_s,
            uR"([{"type":"joined","snapshot":{"game":{"size":9},"symbols":{"symbols":{"1,1":{"t":"CR"}}}}}])"_s,
            {u"layers=R:0:1,1=CR/"_s});
        // An entry that is not an object is skipped, but one without a name is kept with nothing
        // before the colon.
        row("snapshot talk", {},
            uR"([{"type":"joined","snapshot":{"game":{"size":9},"kaiwa":[{"by":"甲","text":"x"},5,{"text":"y"}]}}])"_s,
            {u"kaiwa=甲：x|：y"_s});
        // Another member's line is shown at once, even at the cost of a trial in progress. The 5
        // among its moves is unreadable and dropped, which leaves one move.
        row("a line by another drops the trial", u"trial"_s,
            uR"([{"type":"variation_added","id":"v3","parent":"v1","moves":[["B",0,0],5],"from_move":1,"by":"花子"}])"_s,
            {u"theme=v3"_s, u"trialActive=0"_s, u"trial=0"_s, u"notice=参考図 v3 が投稿されました"_s, u"line:v3=1/"_s});
        row("the own line sent", u"commit"_s,
            uR"([{"type":"variation_added","id":"v3","moves":[],"by":"太郎"}])"_s,
            {u"theme=v3"_s, u"trialActive=0"_s, u"notice=参考図 v3 を作成しました"_s, u"line:v3=0/"_s});
        // Without a pending commit the member's own line joins the tree quietly: the trial goes
        // on, the shown line stays and no notice appears. The row before differs in the pending
        // commit.
        row("the own line without a commit", u"trial"_s,
            uR"([{"type":"variation_added","id":"v3","moves":[],"by":"太郎"}])"_s,
            {u"theme=R"_s, u"trialActive=1"_s, u"notice="_s, u"line:v3=0/"_s});
        row("a line without a text id", {}, uR"([{"type":"variation_added","id":3,"by":"花子"}])"_s,
            {u"theme=R"_s, u"line:3=none"_s, u"notice="_s});
        row("a line under a missing parent", {}, uR"([{"type":"variation_added","id":"v7","parent":"v9","by":"花子"}])"_s,
            {u"theme=R"_s, u"line:v7=none"_s, u"notice="_s});
        // v1 has four moves, so cutting from 5 removes nothing, yet the edit by another member is
        // still announced.
        row("shortening beyond the line", {}, uR"([{"type":"variation_deleted","id":"v1","from_move":5,"by":"花子"}])"_s,
            {u"line:v1=4/"_s, u"notice=参考図 v1 が編集されました"_s});
        // A negative number acts as 0 and empties v1. The line v2 that hangs from it keeps its
        // five moves, and an edit of one's own gives no notice.
        row("shortening below zero", {}, uR"([{"type":"variation_deleted","id":"v1","from_move":-2,"by":"太郎"}])"_s,
            {u"line:v1=0/"_s, u"line:v2=5/"_s, u"notice="_s});
        // A missing, unreadable or negative move number must not fall back to move 0; these three
        // rows expect no comment to be stored.
        row("comment without a move number", {}, uR"([{"type":"comment_set","text":"a"}])"_s,
            {u"feed:R:0=none"_s, u"comment:0=none"_s});
        row("comment on move x", {}, uR"([{"type":"comment_set","move_no":"x","text":"a"}])"_s, {u"comment:0=none"_s});
        row("comment on move -1", {}, uR"([{"type":"comment_set","move_no":-1,"text":"a"}])"_s, {u"feed:R:-1=none"_s});
        // A move number sent as text is accepted. The stored comment keeps its blank line while
        // the feed leaves it out, and the waiting menu line counts as confirmed.
        row("comment confirms the menu line", u"menu"_s, uR"([{"type":"comment_set","move_no":"3","text":"a\n\nb"}])"_s,
            {u"comment:3=a\n\nb"_s, u"feed:R:3=a|b"_s, u"menuPending=0"_s});
        // The text reaches the feed even though the tree has no such line, and no line is made for
        // it.
        row("comment of a missing line", {}, uR"([{"type":"ref_comment_set","ref_id":"v9","text":"x\ny"}])"_s,
            {u"feed:v9=x|y"_s, u"line:v9=none"_s});
        row("comment of a line", {}, uR"([{"type":"ref_comment_set","ref_id":"v1","text":"x"}])"_s,
            {u"feed:v1=x"_s, u"line:v1=4/x"_s});
        row("talk", {}, uR"([{"type":"kaiwa","by":"甲","text":""},{"type":"kaiwa","by":"甲","text":"はい"}])"_s,
            {u"kaiwa=甲：はい"_s});
        row("shorter moves are not taken", {}, uR"([{"type":"moves","moves":[["B",0,0]]}])"_s, {u"realMoves=40"_s});
        // The last comma is chopped off to keep the JSON valid. One more move than the 40 known is
        // adopted, but the cursor does not run after it and the shown line stays.
        row("moves adopted, the cursor stays", u"v2"_s, uR"([{"type":"moves","moves":[)"_s + u"[\"B\",0,0],"_s.repeated(41).chopped(1) + u"]}]"_s,
            {u"realMoves=41"_s, u"cursor=40"_s, u"theme=v2"_s});
        row("members", {}, uR"([{"type":"members","members":[{"name":"甲"},{"name":"乙","role":"watch"}]}])"_s,
            {u"members=甲/0 乙/1"_s});
        // Without a kind the mark becomes CR. Of six points two remain: 2.0 counts as the whole
        // number 2, while points off the board or of the wrong form are dropped.
        row("marks on the board only", {},
            uR"([{"type":"op","op":{"act":"mark","pos":"R:3","points":[[1,1],[9,9],[1],"x",[2.0,3],[-1,0]]}}])"_s,
            {u"layers=R:3:1,1=CR/ 2,3=CR/"_s});
        row("marks under a key no position has", {},
            uR"([{"type":"op","op":{"act":"mark","pos":")"_s + QString(80, u'x') + uR"(","points":[[1,1]]}}])"_s,
            {u"layers="_s});
        // An operation without a position goes to the one shown, here R:40. A label without text
        // is still placed, and it adds nothing to the letters as no insertion is under way.
        row("a label without text", {}, uR"([{"type":"op","op":{"act":"label","point":[4,4]}}])"_s,
            {u"layers=R:40:4,4=LB/"_s, u"insLetters="_s});
        // The same letter arrives on two points. Both are placed, but the insertion takes B up
        // once, giving A,B and not A,B,B.
        row("a label joins the insertion", u"lb"_s,
            uR"([{"type":"op","op":{"act":"label","point":[4,4],"label":"B"}},{"type":"op","op":{"act":"label","point":[5,4],"label":"B"}}])"_s,
            {u"layers=R:40:4,4=LB/B 5,4=LB/B"_s, u"insLetters=A,B"_s});
        // This operation carries `point` where a list of points is expected, so nothing is
        // deleted.
        row("del_cascade reads points only", u"marks"_s,
            uR"([{"type":"op","op":{"act":"del_cascade","point":[1,1]}}])"_s, {u"layers=R:40:1,1=CR/ 2,2=SQ/"_s});
        // 1,1 is removed and also leaves the selection, which shrinks from two to one. Nothing
        // lies on 7,7, and that does no harm.
        row("del", u"marks"_s, uR"([{"type":"op","op":{"act":"del","points":[[1,1],[7,7]]}}])"_s,
            {u"layers=R:40:2,2=SQ/"_s, u"markSel=1"_s});
        // A mark of this group without a kind becomes ST, unlike the plain mark operation, which
        // gives CR.
        row("kt96 mark and del", {},
            uR"([{"type":"op","op":{"act":"kt96","sub":"mark","points":[[0,0],[1,0]]}},{"type":"op","op":{"act":"kt96","sub":"del","points":[[1,0]]}}])"_s,
            {u"layers=R:40:0,0=ST/"_s});
        // Move numbers start at 1 here, so 0 and -1 are dropped together with the text. The next
        // row shows that the member's own numbers coming back are ignored.
        row("shown numbers of another", {},
            uR"([{"type":"op","op":{"act":"kt96","sub":"shown","by":"花子","nums":[3,"x",0,-1,5],"key":"R:9"}}])"_s,
            {u"feedNums=3,5"_s, u"feedNumsKey=R:9"_s});
        row("own shown numbers", {}, uR"([{"type":"op","op":{"act":"kt96","sub":"shown","by":"太郎","nums":[3]}}])"_s,
            {u"feedNums="_s});
        row("view end while following nobody", u"v2"_s,
            uR"([{"type":"op","op":{"act":"kt96","sub":"view","by":"花子","end":true}}])"_s,
            {u"theme=v2"_s, u"cursor=40"_s, u"followOn=0"_s});
        // When the followed view ends, the member stays where the view was: v1 at move 12 becomes
        // the real position. The row before has nobody followed, so nothing may change.
        row("view end keeps the followed position", u"follow"_s,
            uR"([{"type":"op","op":{"act":"kt96","sub":"view","by":"花子","end":true}}])"_s,
            {u"theme=v1"_s, u"cursor=12"_s, u"followOn=0"_s});
        // The cursor is read from text, the missing line becomes R, and an unreadable trialFrom
        // counts as none. Unreadable trial moves are dropped, but an unreadable selected number
        // turns into 0, giving 2,0.
        row("another's view", {},
            uR"([{"type":"op","op":{"act":"kt96","sub":"view","by":"花子","cursor":"12","trialActive":true,"trialFrom":"x","trial":[["B",1,1],3],"selNums":[2,"y"]}}])"_s,
            {u"followOn=1"_s, u"followTheme=R"_s, u"followCursor=12"_s, u"followTrialFrom=none"_s, u"followTrial=1"_s,
             u"followSelNums=2,0"_s});
        row("own view", {}, uR"([{"type":"op","op":{"act":"kt96","sub":"view","by":"太郎","cursor":3}}])"_s,
            {u"followOn=0"_s});
        // What lies beyond the study's bounds is cut (with the cut mark) or left out, and
        // the member reads which.
        const QString cut = u"…（以下略）"_s;
        const QString cutNotice = u"notice=検討室から届いた長すぎる文や手順は、途中までを表示しています。"_s;
        const QString idNotice = u"notice=検討室から届いた読めない参考図を読み飛ばしました。"_s;
        // Name and text are cut separately: 101 characters become 100 and 1001 become 1000, each
        // followed by the cut mark.
        row("a long talk line", {},
            u"[{\"type\":\"kaiwa\",\"by\":\""_s + QString(101, u'n') + u"\",\"text\":\""_s + QString(1001, u'x') + u"\"}]"_s,
            {u"kaiwa="_s + QString(100, u'n') + cut + u"："_s + QString(1000, u'x') + cut, cutNotice});
        row("a long comment", {}, u"[{\"type\":\"comment_set\",\"move_no\":3,\"text\":\""_s + QString(20001, u'a') + u"\"}]"_s,
            {u"comment:3="_s + QString(20000, u'a') + cut, u"feed:R:3="_s + QString(20000, u'a') + cut, cutNotice});
        // The number of lines is limited apart from the length. 600 lines are cut to 500, written
        // as 499 with a break and one without. The doubled backslash makes the JSON carry an
        // escaped line break.
        row("a comment of many lines", {},
            u"[{\"type\":\"comment_set\",\"move_no\":3,\"text\":\""_s + u"a\\n"_s.repeated(600) + u"\"}]"_s,
            {u"feed:R:3="_s + u"a|"_s.repeated(499) + u"a"_s + cut, u"comment:3="_s + u"a\n"_s.repeated(499) + u"a"_s + cut,
             cutNotice});
        // An id that is too long leaves the whole line out instead of being cut. Texts and move
        // lists, by contrast, keep their beginning.
        row("a line of a long id", {},
            u"[{\"type\":\"variation_added\",\"id\":\""_s + QString(65, u'v') + u"\",\"moves\":[],\"by\":\"花子\"}]"_s,
            {u"line:"_s + QString(65, u'v') + u"=none"_s, u"theme=R"_s, idNotice});
        // 2501 moves are cut to 2500, and the line is still added and shown.
        row("a line of too many moves", {},
            uR"([{"type":"variation_added","id":"v3","moves":[)"_s + u"[\"B\",0,0],"_s.repeated(2501).chopped(1)
                + uR"(],"by":"花子"}])"_s,
            {u"line:v3=2500/"_s, u"theme=v3"_s, cutNotice});
        row("shortening a line of a long id", {},
            u"[{\"type\":\"variation_deleted\",\"id\":\""_s + QString(65, u'v') + u"\",\"from_move\":0}]"_s,
            {u"line:v1=4/"_s, idNotice});
        row("a comment of a long line id", {},
            u"[{\"type\":\"ref_comment_set\",\"ref_id\":\""_s + QString(65, u'v') + u"\",\"text\":\"x\"}]"_s,
            {u"feed:"_s + QString(65, u'v') + u"=none"_s, idNotice});
        // Label and kind are both cut from ten characters to eight, without the cut mark in the
        // stored value; only the notice tells of it.
        row("a long label and a long mark kind", {},
            uR"([{"type":"op","op":{"act":"label","point":[4,4],"label":"ABCDEFGHIJ"}},{"type":"op","op":{"act":"mark","t":"TRTRTRTRTR","points":[[1,1]]}}])"_s,
            {u"layers=R:40:1,1=TRTRTRTR/ 4,4=LB/ABCDEFGH"_s, u"roomMarks=2"_s, cutNotice});
        // The list holds 1001 names with 乙 at the end. As the first 1000 are kept, the last member
        // left is 甲.
        row("too many members", {},
            uR"([{"type":"members","members":[)"_s + u"{\"name\":\"甲\"},"_s.repeated(1000) + u"{\"name\":\"乙\"}]}]"_s,
            {u"memberCount=1000"_s, u"lastMember=甲"_s, u"notice=メンバーが多すぎるため、1000 人までを表示しています。"_s});
        // Five job lists in a row give just two messages, one for a start and one for an answer,
        // although further jobs finish and run in the later lists. The empty list at the end
        // resets both the running flag and the id of the finished job.
        row("joint AI notices", {},
            uR"([{"type":"ai_pro","jobs":[{"id":1,"status":"running"},{"id":2,"status":"done"}]},
                 {"type":"ai_pro","jobs":[{"id":1,"status":"done"},{"id":2,"status":"done"},{"id":3,"status":"queued"},{"id":4,"status":"queued"}]},
                 {"type":"ai_pro","jobs":[{"id":1,"status":"done"},{"id":2,"status":"done"},{"id":6,"status":"done"},{"id":3,"status":"queued"},{"id":4,"status":"queued"},{"id":5,"status":"running"}]},
                 {"type":"ai_pro","jobs":[{"id":6,"status":"done"},{"id":5,"status":"running"}]},
                 {"type":"ai_pro","jobs":[]}])"_s,
            {u"snacks=合同の AI 検討が始まりました（［AI（合同）］でご覧になれます）。|合同の AI 検討の答えができました（［AI（合同）］でご覧になれます）。"_s,
             u"aiProRunning=0"_s, u"aiProDoneId=none"_s});
    }
    void events()
    {
        QFETCH(QString, before);
        QFETCH(QString, events);
        QFETCH(QStringList, expect);
        ReviewScreenArgs args;
        // This name decides which events count as the member's own, so it must match the "by" used
        // in the rows.
        args.uid = u"太郎"_s;
        // One value for each of the 81 points of the board. The single 1 at index 80, the last
        // corner, is the stone that the rows see as setupBlack.
        QList<int> setup(81, 0);
        setup[80] = 1;
        args.setupBoard = setup;
        QStringList snacks;
        args.size = 9;
        ReviewScreenHooks hooks;
        hooks.snack = [&](const QString& text) { snacks << text; };
        // The state is built here, not taken from studyState(), because it needs the snack hook.
        // The fixture only supplies the session, moves and cursor, and its session is moved out,
        // so it must not be read afterwards.
        auto state = std::make_unique<ReviewScreenState>(args, hooks);
        const auto fixture = studyState(args);
        state->_sess = std::move(fixture->_sess);
        state->_realMoves = fixture->_realMoves;
        state->_cursor = fixture->_cursor;
        state->_client = std::make_unique<KentouClient>(u"ws://127.0.0.1:1/kentou"_s);
        state->_composer = u"下書き"_s;
        // Both situations have the same trial of one move and differ only in the pending commit,
        // which is what the rows about the member's own line compare.
        if (before == u"trial" || before == u"commit") {
            state->_trialActive = true;
            state->_trial = {Json::array({"B", 8, 8})};
            state->_commitPending = before == u"commit";
        } else if (before == u"marks") {
            // A point is stored as x + 9 * y: 1 + 9 is 1,1 and 2 + 18 is 2,2. Both marks are
            // selected as well, so a deletion can be checked in the layer and in the selection.
            state->_layerOf(u"R:40"_s) = {{1 + 9, KtMark{u"CR"_s, {}}}, {2 + 18, KtMark{u"SQ"_s, {}}}};
            state->_markSel = {1 + 9, 2 + 18};
        } else if (before == u"menu") {
            // The waiting line is kept as the position it belongs to and its text.
            state->_menuPending = std::pair(u"R:3"_s, u"a"_s);
        } else if (before == u"follow") {
            state->_followOn = true;
            state->_followTheme = u"v1"_s;
            state->_followCursor = 12;
        } else if (before == u"v2") {
            state->_theme = u"v2"_s;
        } else if (before == u"lb") {
            state->_insKind = u"lb-upper"_s;
            state->_insLetters = {u"A"_s};
        }
        const Json list = kvjson::parse(events);
        // A typing error in a row's JSON should fail here, before the loop, and not show up as a
        // puzzling field value.
        QVERIFY(list.is_array());
        // All events of a row go to the same state, so later ones build on what earlier ones left
        // behind.
        for (const Json& event : list)
            state->_onEvent(event);
        for (const QString& line : expect) {
            // Split at the first equals sign only, since values such as "R:40:1,1=CR/" contain
            // more of them. A field name therefore cannot hold one.
            const qsizetype eq = line.indexOf(u'=');
            QCOMPARE(eventsField(*state, line.left(eq), snacks), line.mid(eq + 1));
        }
    }

    // The link's error texts go to the message line; the free member's refusal of a menu
    // line also takes that line back when it is still the last of its position.
    void errors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lastLine");
        QTest::addColumn<QString>("lines");
        // The waiting line is b. It is removed only if it still stands last; in the next row c has
        // come after, and both a and c stay. The third row has b last but a different error, so
        // nothing is removed.
        QTest::newRow("menu line taken back") << u"自由会員の方は、メニューで作る文だけを投稿できます。"_s << u"b"_s << u"a"_s;
        QTest::newRow("another line came after") << u"自由会員の方は、メニューで作る文だけを投稿できます。"_s << u"c"_s
                                                 << u"a|c"_s;
        QTest::newRow("another error") << u"通信できません"_s << u"b"_s << u"a|b"_s;
    }
    void errors()
    {
        QFETCH(QString, text);
        QFETCH(QString, lastLine);
        QFETCH(QString, lines);
        auto state = studyState();
        // The waiting line and the feed share the key R:3, because the line is taken back from the
        // feed of its own position. The second entry varies by row.
        state->_feedLines.insert(u"R:3"_s, {u"a"_s, lastLine});
        state->_menuPending = std::pair(u"R:3"_s, u"b"_s);
        state->_onError(text);
        QCOMPARE(state->_notice, text);
        QCOMPARE(state->_feedLines[u"R:3"_s].join(u'|'), lines);
    }
};

KORVANE_TEST(TestReviewRoomEvents)
#include "test_review_room_events.moc"
