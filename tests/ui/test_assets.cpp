#include "support/test_registry.h"
#include "ui/board/beautiful_board.h"
#include "util/json/json.h"

#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTest>

#include <array>
#include <cmath>

// The assets are compiled into the executable; these tests read them the way the program
// does, through ":/", so they also prove the resources are registered in a linked program.

namespace {

const QString kRoot = QStringLiteral(":/");

QByteArray resource(const QString& path)
{
    QFile file(kRoot + path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage picture(const QString& path)
{
    return QImage(kRoot + path);
}

// Grey level of a pixel of a picture already converted to Format_Grayscale8.
int grey(const QImage& g, int x, int y)
{
    return g.constScanLine(y)[x];
}

// Where a grid line lies across its own direction, in picture coordinates (pixel i covers
// i to i + 1). `across(i, k)` reads pixel i across the line in sample row k along it, once
// where the line crosses and once in the margin where it does not; the difference is the
// line alone, wood grain and lighting cancel, and its centre of mass is the line's place.
template <typename Read>
double measuredLine(double expected, Read across, int samplesOnLine, int samplesOffLine)
{
    constexpr int kHalf = 3;
    const int first = int(std::floor(expected)) - kHalf;
    std::array<double, 2 * kHalf + 1> diff{};
    for (int i = 0; i < int(diff.size()); ++i) {
        double on = 0, off = 0;
        for (int k = 0; k < samplesOnLine; ++k)
            on += across(first + i, k, true);
        for (int k = 0; k < samplesOffLine; ++k)
            off += across(first + i, k, false);
        diff[i] = off / samplesOffLine - on / samplesOnLine;
    }
    const double level = (diff.front() + diff.back()) / 2;
    double mass = 0, moment = 0;
    for (int i = 0; i < int(diff.size()); ++i) {
        const double w = std::max(0.0, diff[i] - level);
        mass += w;
        moment += w * (first + i + 0.5);
    }
    return mass > 0 ? moment / mass : -1;
}

bool isStarPoint(int x, int y)
{
    return (x == 3 || x == 9 || x == 15) && (y == 3 || y == 9 || y == 15);
}

const QStringList kClipIds = {
    QStringLiteral("0-1"),   QStringLiteral("0-2"),   QStringLiteral("4-1"),  QStringLiteral("6-1"),
    QStringLiteral("6-2"),   QStringLiteral("6-3"),   QStringLiteral("6-4"),  QStringLiteral("6-9"),
    QStringLiteral("9-1"),   QStringLiteral("9-3"),   QStringLiteral("1-600"), QStringLiteral("1-300"),
    QStringLiteral("1-180"), QStringLiteral("1-120"), QStringLiteral("1-60"), QStringLiteral("1-30"),
    QStringLiteral("1-20"),  QStringLiteral("1-10"),  QStringLiteral("1-5"),  QStringLiteral("1-2"),
    QStringLiteral("1-0"),   QStringLiteral("2-9"),   QStringLiteral("2-8"),  QStringLiteral("2-7"),
    QStringLiteral("2-6"),   QStringLiteral("2-5"),   QStringLiteral("2-4"),  QStringLiteral("2-3"),
    QStringLiteral("2-2"),   QStringLiteral("2-1"),   QStringLiteral("2-0"),
};

}  // namespace

class TestAssets : public QObject {
    Q_OBJECT
private slots:
    void boardPictureHasItsSize_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("colour");
        for (int step = 0; step <= 4; ++step)
            for (int colour = 0; colour <= 3; ++colour)
                QTest::addRow("step %d colour %d", step, colour) << step << colour;
    }
    void boardPictureHasItsSize()
    {
        QFETCH(int, step);
        QFETCH(int, colour);
        const QImage board = picture(BeautifulGoban::bgPath(step, colour));
        QVERIFY2(!board.isNull(), qPrintable(BeautifulGoban::bgPath(step, colour)));
        QCOMPARE(board.width(), int(BeautifulGoban::extW(step)));
        QCOMPARE(board.height(), int(BeautifulGoban::extH(step)));
    }

    // The hit test and the stones are placed at the table's lines, so the drawn lines must
    // lie there: within a third of a pixel (a half-pixel slip or a wrong pitch fails).
    void boardLinesLieWhereTheHitTestLooks_data() { boardPictureHasItsSize_data(); }
    void boardLinesLieWhereTheHitTestLooks()
    {
        QFETCH(int, step);
        QFETCH(int, colour);
        const QImage g = picture(BeautifulGoban::bgPath(step, colour)).convertToFormat(QImage::Format_Grayscale8);
        QVERIFY(!g.isNull());
        // Along each line, sample inside the cells between lines 4 and 5, clear of the crossing
        // lines; off the line, sample the margin outside line 0, where no line runs.
        const int cellFromY = int(BeautifulGoban::cy(step, 4)) + 4, cellToY = int(BeautifulGoban::cy(step, 5)) - 3;
        const int cellFromX = int(BeautifulGoban::cx(step, 4)) + 4, cellToX = int(BeautifulGoban::cx(step, 5)) - 3;
        const int marginTo = int(BeautifulGoban::cy(step, 0)) - 4, marginToX = int(BeautifulGoban::cx(step, 0)) - 4;
        constexpr int kMarginFrom = 6;
        for (int n = 0; n < 19; ++n) {
            const double x = BeautifulGoban::cx(step, n);
            const double vertical = measuredLine(
                x, [&](int i, int k, bool onLine) { return grey(g, i, onLine ? cellFromY + k : kMarginFrom + k); },
                cellToY - cellFromY, marginTo - kMarginFrom);
            QVERIFY2(std::abs(vertical - x) < 0.33, qPrintable(QStringLiteral("vertical line %1 at %2, drawn at %3")
                                                                   .arg(n).arg(x).arg(vertical)));
            const double y = BeautifulGoban::cy(step, n);
            const double horizontal = measuredLine(
                y, [&](int i, int k, bool onLine) { return grey(g, onLine ? cellFromX + k : kMarginFrom + k, i); },
                cellToX - cellFromX, marginToX - kMarginFrom);
            QVERIFY2(std::abs(horizontal - y) < 0.33, qPrintable(QStringLiteral("horizontal line %1 at %2, drawn at %3")
                                                                     .arg(n).arg(y).arg(horizontal)));
        }
    }

    // Just off an intersection, along the diagonal: ink at the nine star points, wood elsewhere.
    void boardHasTheNineStarPoints_data() { boardPictureHasItsSize_data(); }
    void boardHasTheNineStarPoints()
    {
        QFETCH(int, step);
        QFETCH(int, colour);
        const QImage g = picture(BeautifulGoban::bgPath(step, colour)).convertToFormat(QImage::Format_Grayscale8);
        QVERIFY(!g.isNull());
        const double pitch = std::min(BeautifulGoban::pitchX(step), BeautifulGoban::pitchY(step));
        const double off = 0.06 * pitch;
        for (int y = 1; y < 18; ++y) {
            for (int x = 1; x < 18; ++x) {
                const double px = BeautifulGoban::cx(step, x), py = BeautifulGoban::cy(step, y);
                const int wood = grey(g, int(px + pitch / 2), int(py + pitch / 2));
                const int here = grey(g, int(px + off), int(py + off));
                const QString where = QStringLiteral("point %1,%2: %3 on wood %4").arg(x).arg(y).arg(here).arg(wood);
                if (isStarPoint(x, y))
                    QVERIFY2(here < wood / 2, qPrintable(where));
                else
                    QVERIFY2(here > wood * 3 / 4, qPrintable(where));
            }
        }
    }

    void stonePictureIsARoundStoneOfItsDiameter_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("white");
        for (int step = 0; step <= 4; ++step) {
            QTest::addRow("step %d black", step) << step << false;
            QTest::addRow("step %d white", step) << step << true;
        }
    }
    void stonePictureIsARoundStoneOfItsDiameter()
    {
        QFETCH(int, step);
        QFETCH(bool, white);
        const QImage stone = picture(BeautifulGoban::stonePath(step, white)).convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!stone.isNull(), qPrintable(BeautifulGoban::stonePath(step, white)));
        const int diameter = int(2 * BeautifulGoban::stoneR(step));
        QCOMPARE(stone.size(), QSize(diameter, diameter));
        const int mid = diameter / 2;
        // Transparent corners, an opaque body reaching the edge of the square.
        for (const QPoint corner : {QPoint(0, 0), QPoint(diameter - 1, 0), QPoint(0, diameter - 1),
                                    QPoint(diameter - 1, diameter - 1)})
            QCOMPARE(qAlpha(stone.pixel(corner)), 0);
        for (const QPoint inside : {QPoint(mid, mid), QPoint(1, mid), QPoint(diameter - 2, mid), QPoint(mid, 1),
                                    QPoint(mid, diameter - 2)})
            QVERIFY2(qAlpha(stone.pixel(inside)) > 200, qPrintable(QStringLiteral("%1,%2").arg(inside.x()).arg(inside.y())));
        const int centre = qGray(stone.pixel(mid, mid));
        QVERIFY2(white ? centre > 180 : centre < 80, qPrintable(QString::number(centre)));
        // Lit from the upper left: brighter there than at the lower right.
        const int lit = qGray(stone.pixel(diameter * 3 / 10, diameter * 3 / 10));
        const int shaded = qGray(stone.pixel(diameter * 7 / 10, diameter * 7 / 10));
        QVERIFY2(lit > shaded, qPrintable(QStringLiteral("%1 <= %2").arg(lit).arg(shaded)));
    }

    void colourTilesFillTheirPlace_data()
    {
        QTest::addColumn<int>("number");
        for (int number = 1; number <= 4; ++number)
            QTest::addRow("tile %d", number) << number;
    }
    void colourTilesFillTheirPlace()
    {
        QFETCH(int, number);
        const QImage tile = picture(QStringLiteral("assets/img/goban/show_color_%1.jpg").arg(number));
        QCOMPARE(tile.size(), QSize(52, 100));
    }

    void logoFitsTheTitleBand()
    {
        const QImage logo = picture(QStringLiteral("assets/img/korvane_logo.png"));
        QCOMPARE(logo.height(), 64);
        QVERIFY(logo.width() > logo.height());
        QVERIFY(logo.hasAlphaChannel());
        QCOMPARE(qAlpha(logo.pixel(0, 0)), 0);
    }

    void sealIsASquareOfTheRoomCard()
    {
        const QImage seal = picture(QStringLiteral("assets/img/korvane_seal.png"));
        QCOMPARE(seal.size(), QSize(40, 40));
        QCOMPARE(qAlpha(seal.pixel(0, 0)), 255);  // it fills its square; the card rounds the corners
    }

    // The pictures for screens of two device pixels a pixel are the same drawn twice as
    // large (the logo's words are trimmed to their ink, so its width may differ by one).
    void sharpPicturesAreTwiceAsLarge()
    {
        const QImage logo = picture(QStringLiteral("assets/img/korvane_logo.png"));
        const QImage logo2 = picture(QStringLiteral("assets/img/korvane_logo@2x.png"));
        QCOMPARE(logo2.height(), 2 * logo.height());
        QVERIFY(qAbs(logo2.width() - 2 * logo.width()) <= 1);
        QCOMPARE(picture(QStringLiteral("assets/img/korvane_seal@2x.png")).size(), QSize(80, 80));
    }

    void phraseListHasEverySectionTheComposerAsksFor()
    {
        const Json list = kvjson::parse(QByteArrayView(resource(QStringLiteral("assets/data/review_phrases.json"))));
        QVERIFY(!list.is_discarded());
        QVERIFY(list.is_object());
        const char* const sections[] = {"述語ー着手",     "述語－着手－疑義と驚き", "述語－石団印",
                                        "述語－空点印",   "述語－英大文字",         "述語－英小文字",
                                        "簡易検討ツールの疑義"};
        for (const char* name : sections)
            QVERIFY2(list.contains(name), name);
        for (const auto& [name, section] : list.items()) {
            const Json* entries = kvjson::member(section, "entries");
            QVERIFY2(entries && entries->is_array() && !entries->empty(), name.c_str());
            for (const Json& entry : *entries) {
                const Json* path = kvjson::member(entry, "path");
                const Json* items = kvjson::member(entry, "items");
                QVERIFY2(path && path->is_array(), name.c_str());
                QVERIFY2(items && items->is_array() && !items->empty(), name.c_str());
                for (const Json& folder : *path)
                    QVERIFY2(folder.is_string() && !folder.get<std::string>().empty(), name.c_str());
                for (const Json& item : *items) {
                    QVERIFY2(item.is_string(), name.c_str());
                    // The menu hides items that mention a reference.
                    const QString text = kvjson::toQString(item.get<std::string>());
                    QVERIFY2(!text.isEmpty() && !text.contains(QStringLiteral("参照")), qPrintable(text));
                }
            }
        }
        // The moves menu takes only the doubt and surprise folders from this section.
        for (const Json& entry : list["述語－着手－疑義と驚き"]["entries"]) {
            const QString top = kvjson::toQString(entry["path"].at(0).get<std::string>());
            QVERIFY2(top.startsWith(QStringLiteral("？")) || top.startsWith(QStringLiteral("！")), qPrintable(top));
        }
    }

    void everyClipIsAnMp3_data()
    {
        QTest::addColumn<QString>("id");
        for (const QString& id : kClipIds)
            QTest::newRow(qPrintable(id)) << id;
    }
    void everyClipIsAnMp3()
    {
        QFETCH(QString, id);
        const QByteArray clip = resource(QStringLiteral("assets/audio/%1.mp3").arg(id));
        QVERIFY2(clip.size() > 4, qPrintable(id));
        const bool id3 = clip.startsWith("ID3");
        const bool frameSync = quint8(clip[0]) == 0xFF && (quint8(clip[1]) & 0xE0) == 0xE0;
        QVERIFY2(id3 || frameSync, qPrintable(clip.left(4).toHex()));
        QVERIFY2(clip.size() < 16 * 1024, qPrintable(QString::number(clip.size())));  // short, low rate, mono
    }
};

KORVANE_TEST(TestAssets)
#include "test_assets.moc"
