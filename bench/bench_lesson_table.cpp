// The lesson screen's table from its rows to its pixels: 300 fee rows of nine columns
// turned into cells, the table built in its sideways-scrolling box, laid out in a column
// 960 wide and painted whole (offscreen). In milliseconds of the UI thread's processor
// time, and of the wall clock, over 15 runs after one warm-up: median and best. The goal
// is under 50 ms.

#include "bench_time.h"
#include "ui/lesson/lesson_kit.h"
#include "util/json/json.h"
#include "util/lesson/lesson_logic_227.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kTableRows = 300;
constexpr int kTableRuns = 15;

// Each value follows from the row's index alone, so every run gets the same cells. The short
// cycles vary the texts: fee_base goes 1650, 1760, 1870, 1980, 2090 and starts again, and
// fee_comment is 550 on odd rows and null on even ones.
QList<Json> tableRows()
{
    QList<Json> rows;
    for (int i = 0; i < kTableRows; ++i) {
        Json row = Json::object();
        row["pro_userid"] = 8001 + i;
        row["name"] = kvjson::fromQString(QStringLiteral("指導棋士%1").arg(i));
        row["rank_text"] = "七段";
        row["fee_base"] = 1650 + 110 * (i % 5);
        row["fee_per_10min"] = 330;
        row["fee_comment"] = i % 2 ? Json(550) : Json(nullptr);
        row["handi_down_ok"] = i % 3 ? 1 : 0;
        row["minutes"] = 30 + 10 * (i % 4);
        row["capacity"] = 1 + i % 4;
        row["sample_amount"] = 2640;
        rows.append(row);
    }
    return rows;
}

// The row's texts in column order, fees as money.
QStringList tableCells(const Json& row)
{
    // The keys pair with the columns in main by position only, so a key added or moved here needs
    // the same change there. pro_userid is absent because it serves as the row's id, not as a
    // cell.
    static const char* const kKeys[] = {"name",          "rank_text", "fee_base", "fee_per_10min", "fee_comment",
                                        "handi_down_ok", "minutes",   "capacity", "sample_amount"};
    QStringList cells;
    for (const char* key : kKeys) {
        const std::optional<qint64> n = lesson_logic_227::_numOrNull(row, key);
        // The test on n comes first, so *n is read only when a number was found. A fee_base of
        // 1650 goes through moneyText; minutes and sample_amount, whose keys do not start with
        // "fee", go through lessonTextOf.
        cells << (n && QByteArray(key).startsWith("fee") ? lesson_logic_227::moneyText(*n)
                                                         : lesson_logic_227::lessonTextOf(row, key));
    }
    return cells;
}

}  // namespace

int main(int argc, char** argv)
{
    // Must precede the QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QList<Json> rows = tableRows();
    const QList<lesson_kit::TableColumn> columns = {
        {QStringLiteral("公開名"), 110},    {QStringLiteral("段級位"), 80},   {QStringLiteral("基本料金"), 80},
        {QStringLiteral("10分単価"), 80},   {QStringLiteral("解説料"), 80},   {QStringLiteral("置き石の減少"), 90},
        {QStringLiteral("最大持時間"), 80}, {QStringLiteral("定員"), 55},     {QStringLiteral("例：30分のお代"), 100}};
    std::vector<double> cpu;
    std::vector<double> wall;
    qint64 sink = 0;
    // Run 0 is the warm-up and runs 1 to 15 are kept, hence the <=.
    for (int run = 0; run <= kTableRuns; ++run) {
        const qint64 cpuStart = benchThreadNs();
        QElapsedTimer timer;
        timer.start();
        // The host owns the layout and the table, and is destroyed at the end of each pass, after
        // both times are read, so teardown is not measured.
        auto host = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(host.get());
        column->setContentsMargins(0, 0, 0, 0);
        // The last argument, 8151, is the pro_userid of row 150, halfway down the table.
        column->addWidget(lesson_kit::table<Json>(
            tableCells, columns, QStringLiteral("まだ条件をお決めになった指導棋士は、いらっしゃいません。"),
            [](const Json& row) { return QString::number(lesson_logic_227::_num(row, "pro_userid")); },
            [](qint64) {}, rows, 8001 + 150));
        host->setFixedWidth(960);
        // With the width fixed, this lets the height follow the layout, so the grab below covers
        // the rows to the last.
        host->adjustSize();
        const QImage painted = host->grab().toImage();
        // Reading a pixel and printing the sum at the end keeps the painted result in use.
        sink += painted.height() + painted.pixel(20, painted.height() / 2);
        const double cpuMs = double(benchThreadNs() - cpuStart) / 1e6;
        const double wallMs = double(timer.nsecsElapsed()) / 1e6;
        if (run > 0) {
            cpu.push_back(cpuMs);
            wall.push_back(wallMs);
        }
    }
    std::printf("lesson table, %d rows x %zu columns, rows to painted (ms): processor median %.2f best %.2f;"
                " wall median %.2f best %.2f; goal < 50 (sink %lld)\n",
                kTableRows, std::size_t(columns.size()), benchMedian(cpu), *std::min_element(cpu.begin(), cpu.end()),
                benchMedian(wall), *std::min_element(wall.begin(), wall.end()), static_cast<long long>(sink));
    return 0;
}
