/*
 * Checks how the lines of the left and right login boxes are read from JSON or from a plain text
 * form, which links they may carry, and how a whole answer is fetched. Each slot ending in _data
 * fills a table, and Qt Test runs the slot of the same name once per row. The parsers are called
 * directly, while the fetch runs against a LocalService whose answer can be scripted before the
 * call. The same bounds hold on both ways in: ten lines and 80 UTF-16 units of text. A refused
 * answer gives an empty optional, but an accepted one without boxes gives the defaults.
 */
#include "localservice/local_service.h"
#include "net/api/apptext_330.h"
#include "net/api/server_addresses.h"
#include "support/await_outcome.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

#include <memory>

namespace {

const QString kAppTexts = QStringLiteral("/api/mail/app_texts");

QList<KvBoxLine> linesOf(const QByteArray& json)
{
    return apptext_330::kvBoxLinesFromJson(kvjson::parse(QByteArrayView(json)));
}

// Builds a link of exactly the asked length, to probe both sides of the 300-character limit. The
// head takes 19 characters, so 300 leaves 281 letters, and a length below 19 cannot be met.
QString httpsOfLength(int length)
{
    const QString head = QStringLiteral("https://example.jp/");
    return head + QString(length - head.size(), u'a');
}

}  // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template, which has to
// happen at global scope.
Q_DECLARE_METATYPE(KvBoxLine)

class TestApptext330 : public QObject {
    Q_OBJECT
private slots:
    void linesFromJson_data()
    {
        // The rows wrap their JSON in QByteArray because Qt Test stores a bare literal as a
        // QString, which would not fit this column.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<KvBoxLine>>("lines");
        QTest::newRow("not a list") << QByteArray(R"({"text":"a"})") << QList<KvBoxLine>();
        QTest::newRow("plain, centred, linked")
            << QByteArray(R"([{"text":"案内"},{"text":"中","center":true},{"text":"頁","url":"https:\/\/k.jp/a?b=1"}])")
            << QList<KvBoxLine>{{"案内", "", false}, {"中", "", true}, {"頁", "https://k.jp/a?b=1", false}};
        // A text "true" or the number 1 does not centre the line; the line itself stays.
        QTest::newRow("centre only when exactly true")
            << QByteArray(R"([{"text":"a","center":"true"},{"text":"b","center":1}])")
            << QList<KvBoxLine>{{"a", "", false}, {"b", "", false}};
        // Traced: the first blank goes as a leading one, "a" stays, the empty text with a link
        // vanishes, "  " becomes the blank line in the middle, "b" stays, and {} counts as a blank
        // line that goes from the end. Three lines remain.
        QTest::newRow("empty text with a link is dropped, without is a blank line; blank ends go")
            << QByteArray(R"([{"text":""},{"text":"a"},{"text":"","url":"https:\/\/k.jp/"},{"text":"  "},{"text":"b"},{}])")
            << QList<KvBoxLine>{{"a", "", false}, {}, {"b", "", false}};
        QTest::newRow("a number as text") << QByteArray(R"([{"text":7},{"text":true}])")
                                           << QList<KvBoxLine>{{"7", "", false}, {"true", "", false}};
        QTest::newRow("items that are not objects are skipped")
            << QByteArray(R"([1,"x",null,{"text":"a"}])") << QList<KvBoxLine>{{"a", "", false}};
        // A refused link costs the line its url but not its text. The scheme must be in lower
        // case, and http, script addresses and blanks inside are refused. The delimiter j is
        // needed in the first literal because alert(1) is followed by a quote, which would end a
        // plain raw string there.
        QTest::newRow("links that are not safe are emptied")
            << QByteArray(R"j([{"text":"a","url":"http:\/\/k.jp/"},{"text":"b","url":"javascript:alert(1)"},)j"
                          R"({"text":"c","url":"https:\/\/k.jp/a b"},{"text":"d","url":"HTTPS:\/\/k.jp/"},)"
                          R"({"text":"e","url":"mailto:info@k.jp"},{"text":"f","url":"mailto:<x>@k.jp"}])")
            << QList<KvBoxLine>{{"a", "", false}, {"b", "", false}, {"c", "", false},
                                {"d", "", false}, {"e", "mailto:info@k.jp", false}, {"f", "", false}};
        // The bell, the line feed, U+2028 and U+0085 each turn into a blank, giving " a b c ", and
        // only then are the ends trimmed. The link is trimmed before it is tested, or its blanks
        // would have it refused.
        QTest::newRow("controls become blanks, then trimmed")
            << QByteArray(R"([{"text":"\u0007a\nb\u2028c\u0085","url":" https:\/\/k.jp/ \n"}])")
            << QList<KvBoxLine>{{"a b c", "https://k.jp/", false}};
        // Tags pass through unchanged, so whoever displays the text has to treat it as plain text.
        QTest::newRow("markup stays text")
            << QByteArray(R"([{"text":"<b>太字</b><a href='x'>x</a>"}])")
            << QList<KvBoxLine>{{"<b>太字</b><a href='x'>x</a>", "", false}};
    }
    void linesFromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QList<KvBoxLine>, lines);
        QCOMPARE(linesOf(json), lines);
    }

    void atMostTenObjects()
    {
        Json items = Json::array();
        // The 5 is no object and takes none of the ten places: if it did, the last line would be
        // "9" and not "10".
        items.push_back(5);
        for (int i = 1; i <= 15; ++i)
            items.push_back(Json{{"text", std::to_string(i)}});
        const QList<KvBoxLine> lines = apptext_330::kvBoxLinesFromJson(items);
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines.front().text, QStringLiteral("1"));
        QCOMPARE(lines.back().text, QStringLiteral("10"));
        // Blank lines count towards the ten, and the ones at the end go afterwards.
        Json blanks = Json::array({Json{{"text", "a"}}});
        // With "a" this makes 13 entries before "never". The limit keeps "a" and nine blanks, and
        // trimming leaves "a" alone; trimming or skipping blanks first would let "never" in.
        for (int i = 0; i < 12; ++i)
            blanks.push_back(Json{{"text", ""}});
        blanks.push_back(Json{{"text", "never"}});
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(apptext_330::kvBoxLinesFromJson(blanks), (QList<KvBoxLine>{{"a", "", false}}));
    }

    void textsAndLinksAreBounded()
    {
        // 85 letters, two blanks and "end" make 90 units, so the cut at 80 falls among the
        // letters.
        const QString long90 = QString(85, u'囲') + QStringLiteral("  end");
        Json items = Json::array();
        items.push_back(Json{{"text", kvjson::fromQString(long90)}, {"url", kvjson::fromQString(httpsOfLength(300))}});
        // One character over the limit empties the link instead of shortening it, since a
        // shortened address would lead elsewhere. The line keeps its text.
        items.push_back(Json{{"text", "b"}, {"url", kvjson::fromQString(httpsOfLength(301))}});
        // 79 letters and a character outside the basic plane: never cut in half.
        items.push_back(Json{{"text", kvjson::fromQString(QString(79, u'x') + QString::fromUcs4(U"\U0001F600") + u'y')}});
        const QList<KvBoxLine> lines = apptext_330::kvBoxLinesFromJson(items);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].text, QString(80, u'囲'));
        QCOMPARE(lines[0].url, httpsOfLength(300));
        QCOMPARE(lines[1].url, QString());
        // The emoji takes units 80 and 81. A cut at 80 would leave half a surrogate pair, so the
        // text ends at 79.
        QCOMPARE(lines[2].text, QString(79, u'x'));
    }

    // In the text form a leading 【中】 centres the line, and a ｜ parts the label from its link. The
    // marker and the parting do not show up in the result.
    void textForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<KvBoxLine>>("lines");
        QTest::newRow("centred bullet with a link")
            << QStringLiteral("【中】●　ランキング｜https://k.jp/rukano/")
            << QList<KvBoxLine>{{"●　ランキング", "https://k.jp/rukano/", true}};
        QTest::newRow("half-width parting when there is no full-width one")
            << QStringLiteral("問い合わせ | mailto:info@k.jp") << QList<KvBoxLine>{{"問い合わせ", "mailto:info@k.jp", false}};
        // The half-width bar stays part of the label, because it parts only when the line has no
        // full-width one.
        QTest::newRow("full-width parting first") << QStringLiteral("a|b｜https://k.jp/")
                                                  << QList<KvBoxLine>{{"a|b", "https://k.jp/", false}};
        // A lone \r ends a line just as \n does, so "a\r\rb" has one blank line between a and b.
        // The blank lines at both ends go.
        QTest::newRow("line breaks of every kind, blank ends dropped")
            << QStringLiteral("\r\n\na\r\rb\nc\n\n") << QList<KvBoxLine>{{"a", "", false}, {}, {"b", "", false}, {"c", "", false}};
        // This differs from the next row: an empty label with a link leaves no line at all, while
        // the marker alone leaves a blank one.
        QTest::newRow("an empty label drops the line") << QStringLiteral("a\n｜https://k.jp/\nb")
                                                       << QList<KvBoxLine>{{"a", "", false}, {"b", "", false}};
        QTest::newRow("the marker alone is a blank line") << QStringLiteral("a\n【中】\nb")
                                                          << QList<KvBoxLine>{{"a", "", false}, {}, {"b", "", false}};
        // The label is kept as plain text; the refused address is dropped and does not become part
        // of it.
        QTest::newRow("an unsafe link stays text") << QStringLiteral("a｜http://k.jp/")
                                                   << QList<KvBoxLine>{{"a", "", false}};
    }
    void textForm()
    {
        QFETCH(QString, text);
        QFETCH(QList<KvBoxLine>, lines);
        QCOMPARE(apptext_330::kvParseBoxLines(text), lines);
    }

    void textFormBounds()
    {
        QStringList many;
        for (int i = 1; i <= 12; ++i)
            many << QString::number(i);
        QCOMPARE(apptext_330::kvParseBoxLines(many.join(u'\n')).size(), 10);
        // 79 letters and " bcd" make 83 units. The cut at 80 leaves a blank at the end, which goes
        // too, so trimming has to follow the cut.
        const QList<KvBoxLine> cut = apptext_330::kvParseBoxLines(QString(79, u'a') + QStringLiteral(" bcd"));
        QCOMPARE(cut.front().text, QString(79, u'a'));
    }

    void linkTest_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("ok");
        QTest::newRow("https") << "https://k.jp/a-b_c.d~e/?q=1&r=[2]#f" << true;
        QTest::newRow("mailto") << "mailto:a.b+c@k-k.jp" << true;
        QTest::newRow("http") << "http://k.jp/" << false;
        QTest::newRow("scheme alone") << "https://" << false;
        QTest::newRow("upper-case scheme") << "Https://k.jp/" << false;
        QTest::newRow("blank inside") << "https://k.jp/a b" << false;
        // A pattern closed with a plain $ would accept this one, as $ also matches before a final
        // line break; the whole string has to match.
        QTest::newRow("trailing line break") << "https://k.jp/\n" << false;
        QTest::newRow("quote") << "https://k.jp/\"x" << false;
        QTest::newRow("non-ASCII") << "https://k.jp/囲碁" << false;
        QTest::newRow("mailto without host") << "mailto:a@" << false;
        QTest::newRow("mailto without local part") << "mailto:@k.jp" << false;
        QTest::newRow("mailto with two at signs") << "mailto:a@b@k.jp" << false;
        QTest::newRow("mailto without at sign") << "mailto:k.jp" << false;
        // The signs allowed before the at sign are more than those allowed in the host: the
        // underscore passes here and is refused in the next row. The backquote likewise passes
        // here but not in an https link.
        QTest::newRow("mailto with every allowed sign") << "mailto:a.!#$%&'*+/=?^_{}~-`z@k-k.jp" << true;
        QTest::newRow("mailto host with underscore") << "mailto:a@k_k.jp" << false;
        QTest::newRow("https with every allowed sign") << "https://k.jp/-._~:/?#[]@!$&'()*+,;=%" << true;
        QTest::newRow("https with backquote") << "https://k.jp/`" << false;
        QTest::newRow("empty") << "" << false;
        // The limit is inclusive: 300 passes and 301 does not.
        QTest::newRow("300 characters") << httpsOfLength(300) << true;
        QTest::newRow("301 characters") << httpsOfLength(301) << false;
    }
    void linkTest()
    {
        QFETCH(QString, link);
        QFETCH(bool, ok);
        QCOMPARE(apptext_330::kvLinkOk(link), ok);
    }

    // The result is a pair of the bullet and the rest. Blanks between them, full-width or not, are
    // optional and belong to neither part.
    void bullets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("bullet");
        QTest::addColumn<QString>("rest");
        QTest::newRow("black circle") << "●　入室" << "●" << "入室";
        QTest::newRow("katakana middle dot") << "・メール" << "・" << "メール";
        QTest::newRow("square") << "□ 空き" << "□" << "空き";
        // A bullet with nothing but blanks after it is no bullet: the text comes back whole, its
        // blanks included.
        QTest::newRow("bullet alone") << "●" << "" << "●";
        QTest::newRow("bullet and blanks") << "◆　 " << "" << "◆　 ";
        QTest::newRow("no bullet") << "案内" << "" << "案内";
        QTest::newRow("bullet inside") << "案●内" << "" << "案●内";
    }
    void bullets()
    {
        QFETCH(QString, text);
        QFETCH(QString, bullet);
        QFETCH(QString, rest);
        QCOMPARE(apptext_330::kvBulletOf(text), std::make_pair(bullet, rest));
    }

    // With no notices waiting, the given text is shown trimmed, and the welcome stands in when it
    // is absent or blank. With notices, their count takes precedence over any text.
    void telop()
    {
        const QString welcome = QStringLiteral("コルヴァンへようこそ。初級者からコルヴァン八段まで何度でも挑戦できます。");
        QCOMPARE(apptext_330::kvTelopText(0, QStringLiteral("   ")), welcome);
        QCOMPARE(apptext_330::kvTelopText(0, std::nullopt), welcome);
        QCOMPARE(apptext_330::kvTelopText(0, QStringLiteral(" 本日は大会です ")), QStringLiteral("本日は大会です"));
        QCOMPARE(apptext_330::kvTelopText(2, QStringLiteral("本日は大会です")),
                 QStringLiteral("事務局からのお知らせが2件届いております。［〒対局］をお開きください。"));
    }

    void defaults()
    {
        const KvLoginBoxes boxes = KvLoginBoxes::defaults();
        QCOMPARE(boxes.left.size(), 2);
        QCOMPARE(boxes.left[0].text, QStringLiteral("はじめての方は、［会員登録］からホームページでご登録ください。"));
        QCOMPARE(boxes.left[1].text, QStringLiteral("お問い合わせ：") + server_addresses::supportMail());
        QCOMPARE(boxes.left[1].url, QString());  // shown as text, not as a link
        QCOMPARE(boxes.right.size(), 1);
        QCOMPARE(boxes.right[0].text, QStringLiteral("ルカノランキング戦　参加募集"));
        // On a build without a service site the page has no https address: no link.
        const QString page = server_addresses::serviceSite() + QStringLiteral("/rukano/");
        // The expected link comes from kvLinkOk itself, so the check holds on builds with and
        // without a service site.
        QCOMPARE(boxes.right[0].url, apptext_330::kvLinkOk(page) ? page : QString());
    }

    void answerObject()
    {
        const QByteArray answer = R"({"ok":true,"login":{"left":[{"text":"左"}],"right":[{"text":""},7]}})";
        const KvLoginBoxes boxes = KvLoginBoxes::fromJson(kvjson::parse(QByteArrayView(answer)));
        QCOMPARE(boxes.left, (QList<KvBoxLine>{{"左", "", false}}));
        // The blank line is trimmed and the 7 is skipped, which leaves the right side empty, so it
        // takes its default. The left side keeps what the answer gave: each side falls back on its
        // own.
        QCOMPARE(boxes.right, KvLoginBoxes::defaults().right);
        QCOMPARE(KvLoginBoxes::fromJson(kvjson::parse(QByteArrayView(R"({"ok":true,"login":[1]})"))),
                 KvLoginBoxes::defaults());
    }

    void loadFromTheService()
    {
        LocalService service;
        QVERIFY(service.listen(QHostAddress::LocalHost, 0, 0));
        AWAIT_VALUE(boxes, apptext_330::kvFetchLoginBoxes(service.mailBase()));
        QVERIFY(boxes);
        QVERIFY(!boxes->left.isEmpty());
        QVERIFY(!boxes->right.isEmpty());
        QCOMPARE(service.faults().count(kAppTexts), 1);
        // The texts are asked for without a bearer token, as they must load before anyone has
        // logged in.
        QVERIFY(!service.faults().last(kAppTexts)->bearer());
    }

    // The column boxes tells whether the fetch yields boxes at all. The answer must have status
    // exactly 200, be valid UTF-8 and JSON, and hold an object whose ok is the boolean true.
    void failedOrHostileAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("boxes");
        QTest::newRow("404") << 404 << QByteArray(R"({"ok":true,"login":{}})") << false;
        QTest::newRow("201") << 201 << QByteArray(R"({"ok":true,"login":{}})") << false;
        QTest::newRow("empty body") << 200 << QByteArray() << false;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>ok</html>") << false;
        QTest::newRow("not an object") << 200 << QByteArray("[1,2]") << false;
        QTest::newRow("ok false") << 200 << QByteArray(R"({"ok":false,"login":{}})") << false;
        QTest::newRow("ok as text") << 200 << QByteArray(R"({"ok":"true","login":{}})") << false;
        // An ordinary literal is used here because \xff has to become one raw byte, which a raw
        // string would spell out as four characters.
        QTest::newRow("invalid UTF-8") << 200 << QByteArray("{\"ok\":true,\"login\":{\"left\":[{\"text\":\"\xff\"}]}}")
                                       << false;
        QTest::newRow("ok without boxes") << 200 << QByteArray(R"({"ok":true})") << true;
    }
    void failedOrHostileAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, boxes);
        LocalService service;
        QVERIFY(service.listen(QHostAddress::LocalHost, 0, 0));
        // Must be scripted before the fetch starts, or the service would give its usual answer.
        service.faults().script(kAppTexts, Fault::answerWith(status, body));
        // A refused answer is not a failed Pending: it resolves to an empty optional, so
        // AWAIT_VALUE passes in every row and has_value() makes the difference.
        AWAIT_VALUE(loaded, apptext_330::kvFetchLoginBoxes(service.mailBase()));
        QCOMPARE(loaded.has_value(), boxes);
        if (loaded)
            QCOMPARE(*loaded, KvLoginBoxes::defaults());
    }

    void hugeListsStayBounded()
    {
        Json left = Json::array();
        // 10,000 entries, about 6.5 MB: huge, yet within the bound every reply has.
        for (int i = 0; i < 10'000; ++i)
            left.push_back(Json{{"text", std::string(200, 'x')}, {"url", "https://k.jp/" + std::string(400, 'a')}});
        Json answer = Json::object();
        answer["ok"] = true;
        answer["login"] = Json{{"left", left}, {"right", Json::array()}};
        LocalService service;
        QVERIFY(service.listen(QHostAddress::LocalHost, 0, 0));
        service.faults().script(kAppTexts, Fault::answerWith(200, kvjson::dumpBytes(answer)));
        AWAIT_VALUE(loaded, apptext_330::kvFetchLoginBoxes(service.mailBase()));
        QVERIFY(loaded);
        // Ten of the 10,000 entries remain. Their texts go from 200 characters to 80, and their
        // links, 13 + 400 = 413 characters long, exceed 300 and are emptied.
        QCOMPARE(loaded->left.size(), 10);
        QCOMPARE(loaded->left.front().text.size(), 80);
        QCOMPARE(loaded->left.front().url, QString());
    }

    void serviceDownGivesNone()
    {
        QString base;
        {
            // The service goes at the end of this block while its address lives on in base, so the
            // fetch finds nobody listening.
            LocalService gone;
            QVERIFY(gone.listen(QHostAddress::LocalHost, 0, 0));
            base = gone.mailBase();
        }
        AWAIT_VALUE(loaded, apptext_330::kvFetchLoginBoxes(base));
        QVERIFY(!loaded);
    }

    void loaderCanBeReplaced()
    {
        apptext_330::BoxesLoader saved = apptext_330::gFetchLoginBoxes();
        // The accessor returns a reference to the stored loader, so assigning replaces it for
        // every later caller. This one ignores its address and contacts nothing.
        apptext_330::gFetchLoginBoxes() = [](const QString&) {
            return Pending<std::optional<KvLoginBoxes>>::resolved(KvLoginBoxes{{{"x", "", false}}, {}});
        };
        AWAIT_VALUE(loaded, apptext_330::gFetchLoginBoxes()(QStringLiteral("http://127.0.0.1:1")));
        // Put back before the comparison, because a failing QCOMPARE leaves the slot at once and
        // later tests would get the replacement.
        apptext_330::gFetchLoginBoxes() = saved;
        QCOMPARE(loaded->left.front().text, QStringLiteral("x"));
    }
};

KORVANE_TEST(TestApptext330)
#include "test_apptext_330.moc"
