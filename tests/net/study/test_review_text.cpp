/*
 * Checks the pieces from which review sentences are put together: endings, move subjects,
 * particles, letter lists and the folders of phrases offered in a menu. Most tests are tables that
 * call one text function and compare the whole string. The folder test runs on a small list of
 * entries written in place, while the last test reads the real phrase book. That book is static
 * state, so the test starts it over before checking what it gives unloaded.
 */
#include "net/study/kv_review.h"
#include "net/study/review_text.h"
#include "support/test_registry.h"
#include "util/json/json.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace review_screen;

namespace {

// The elements are taken over unchecked, so a list can include entries without a path or plain
// text.
QList<Json> textEntries(const char* list)
{
    QList<Json> entries;
    for (const Json& entry : kvjson::parse(QString::fromUtf8(list)))
        entries.append(entry);
    return entries;
}

// Skipping empty parts makes "" an empty list; a plain split would leave one empty part, read as
// move 0.
QList<int> textNums(const QString& list)
{
    QList<int> nums;
    for (const QString& n : list.split(u',', Qt::SkipEmptyParts))
        nums << n.toInt();
    return nums;
}

}  // namespace

class TestReviewText : public QObject {
    Q_OBJECT
private slots:
    // Stance 0 asserts, 1 gives an opinion, and any other value asks. Text that is empty or
    // already ends in a sentence mark, full-width or ASCII, comes back unchanged, so a finished
    // phrase such as 大賛成です。 does not get a second ending.
    void endings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("stance");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QString>("out");
        QTest::newRow("assert polite") << "好手" << 0 << false << "好手です。";
        QTest::newRow("assert plain") << "好手" << 0 << true << "好手。";
        QTest::newRow("opinion polite") << "好手" << 1 << false << "好手と思います。";
        QTest::newRow("opinion plain") << "好手" << 1 << true << "好手と思う。";
        QTest::newRow("question polite") << "好手" << 2 << false << "好手ですか？";
        QTest::newRow("question plain") << "好手" << 2 << true << "好手か？";
        QTest::newRow("other stance asks") << "好手" << 7 << false << "好手ですか？";
        QTest::newRow("ends in a stop") << "大賛成です。" << 1 << false << "大賛成です。";
        QTest::newRow("ends in a question") << "本当？" << 0 << false << "本当？";
        QTest::newRow("ends in ascii marks") << "wow!" << 0 << false << "wow!";
        QTest::newRow("empty") << "" << 1 << false << "";
    }
    void endings()
    {
        QFETCH(QString, text);
        QFETCH(int, stance);
        QFETCH(bool, plain);
        QFETCH(QString, out);
        QCOMPARE(ktApplyEnding(text, stance, plain), out);
    }

    // A range joins its ends with ～, while punct sorts the numbers and joins them with 、, so 7,3
    // becomes ３、７. Digits turn full-width. A single number reads the same in both kinds, and
    // without numbers only the particle is left.
    void subjects_data()
    {
        QTest::addColumn<QString>("nums");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("out");
        QTest::newRow("range") << "12,15" << "range" << "１２～１５は";
        QTest::newRow("punct sorts") << "7,3" << "punct" << "３、７は";
        QTest::newRow("one") << "52" << "range" << "５２は";
        QTest::newRow("one punct") << "108" << "punct" << "１０８は";
        QTest::newRow("none is the particle") << "" << "range" << "は";
    }
    void subjects()
    {
        QFETCH(QString, nums);
        QFETCH(QString, kind);
        QFETCH(QString, out);
        QCOMPARE(ktMoveSubject(textNums(nums), u"は"_s, kind), out);
    }

    void particlesAndDigits()
    {
        // Only the digits are widened; the letter and the hyphen stay as they are.
        QCOMPARE(ktZen(u"a09-5"_s), u"a０９-５"_s);
        // が needs both a favourable mark and the flag; if either is missing the particle is は.
        QCOMPARE(ktMovesParticle(u"◎"_s, true), u"が"_s);
        QCOMPARE(ktMovesParticle(u"？"_s, true), u"は"_s);
        QCOMPARE(ktMovesParticle(u"◎"_s, false), u"は"_s);
        QCOMPARE(ktInsMoveParticle(std::nullopt), u"が"_s);
        // The signs are multi-byte UTF-8 literals, so they have to go through fromUtf8 to become
        // single characters.
        for (const char* sign : {"◎", "○", "□"})
            QCOMPARE(KvReview::particleForMark(QString::fromUtf8(sign)), u"が"_s);
        for (const char* sign : {"？", "?", "！", "!", "▼", "×", "××", "布石"})
            QCOMPARE(KvReview::particleForMark(QString::fromUtf8(sign)), u"は"_s);
        // A stance that is set wins over the fallback in the second argument.
        QCOMPARE(ktStanceStart(1, 2), 1);
        QCOMPARE(ktStanceStart(std::nullopt, 2), 2);
        QCOMPARE(ktMarkSign(u"SH"_s), u"#"_s);
        QCOMPARE(ktMarkSign(u"LB"_s), u"○"_s);
    }

    // Small letters are shown as a span from the lowest to the highest, even with a gap: b, a and
    // d give a～d. Capitals are sorted and listed one by one.
    void letters_data()
    {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<bool>("small");
        QTest::addColumn<QString>("out");
        QTest::newRow("small range") << "b,a,d" << true << "a～d";
        QTest::newRow("small one") << "c" << true << "c";
        QTest::newRow("capitals") << "C,A" << false << "A、C";
        QTest::newRow("none") << "" << false << "";
    }
    void letters()
    {
        QFETCH(QString, letters);
        QFETCH(bool, small);
        QFETCH(QString, out);
        QCOMPARE(ktFmtLetters(letters.split(u',', Qt::SkipEmptyParts), small), out);
    }

    // A level offers the phrases of entries whose path equals the current one, and the next path
    // step of deeper entries as folders. Under ◎, 戦い appears although only the path ◎, 戦い, 攻め
    // mentions it, and 布石 is listed once although two entries have it. The phrases of those two
    // are merged in entry order.
    void folderWalk_data()
    {
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("phrases");
        QTest::newRow("top") << QStringList{} << QStringList{"◎", "▼"} << QStringList{"一局", "5"};
        QTest::newRow("one deep") << QStringList{"◎"} << QStringList{"布石", "戦い"} << QStringList{"好手"};
        QTest::newRow("two deep") << QStringList{"◎", "布石"} << QStringList{} << QStringList{"大場", "隅の急所"};
        QTest::newRow("no such folder") << QStringList{"□"} << QStringList{} << QStringList{};
    }
    void folderWalk()
    {
        QFETCH(QStringList, current);
        QFETCH(QStringList, folders);
        QFETCH(QStringList, phrases);
        // At the top the number 5 is offered as the text "5", while 定石は参照図へ is left out of the
        // expected phrases.
        const QList<Json> entries = textEntries(R"([
            {"path": [], "items": ["一局", 5, "定石は参照図へ"]},
            {"path": ["◎"], "items": ["好手"]},
            {"path": ["◎", "布石"], "items": ["大場"]},
            {"path": ["▼"], "items": ["緩手"]},
            {"path": ["◎", "戦い", "攻め"], "items": ["急所"]},
            {"path": ["◎", "布石"], "items": ["隅の急所"]},
            {"items": ["x"]},
            "not an entry"
        ])");
        const KtPredLevel level = ktPredLevel(entries, current);
        QCOMPARE(level.folders, folders);
        // The path-less entry and the text sit at the top with the empty path.
        if (current.isEmpty())
            phrases << "x";
        QCOMPARE(level.phrases, phrases);
    }

    void bookSections()
    {
        KvReview::startOver();
        // Before loading, a section that does exist is empty, just like an unknown one, so an
        // empty result alone does not show that a section is missing.
        QVERIFY(KvReview::entries(u"述語－石団印"_s).isEmpty());
        QVERIFY(KvReview::ensureLoaded().isDone());
        QVERIFY(!KvReview::entries(u"述語－石団印"_s).isEmpty());
        QVERIFY(KvReview::entries(u"ない節"_s).isEmpty());
        // The moves' menu takes its doubts and surprises from their own section.
        const QList<Json> moves = ktPredEntries(u"述語ー着手"_s);
        // value(0) gives an empty string for an entry without a path, where plain indexing would
        // run past the end.
        QStringList tops;
        for (const Json& entry : moves)
            tops << ktEntryPath(entry).value(0);
        QVERIFY(tops.contains(u"！"_s));
        QVERIFY(moves.front() == KvReview::entries(u"述語ー着手"_s).front());
        // The section's own entries come first and the doubts are appended, so the sizes add up.
        // The names differ in their dash: ー in 述語ー着手, － in the section of doubts. They look alike
        // but are different keys, so copy them exactly.
        QCOMPARE(moves.size(), KvReview::entries(u"述語ー着手"_s).size() + KvReview::entries(u"述語－着手－疑義と驚き"_s).size());
    }
};

KORVANE_TEST(TestReviewText)
#include "test_review_text.moc"
