// One paint of a trace time chart with Qt over 20,000 items, all in the
// display (the goal is under 16 ms): a bar and a switch line for every
// run, a bar for every task state, a round mark for every fourth item, the
// grid and the marks, onto an image of a large window.
#include "addins/rtos/kntrace/time_chart_painter.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

using qel::rtos::ChartTipAreas;
using qel::rtos::TimeChart;
using qel::rtos::TimeChartPainter;

struct Item {
    double begin;
    double end;
    std::size_t from;
    std::size_t to;
};

void BM_PaintPass(benchmark::State& state) {
    constexpr std::size_t kItems = 20000;
    constexpr std::size_t kRows = 12;
    std::vector<Item> items;
    for (std::size_t i = 0; i < kItems; ++i)
        items.push_back({10.0 * i, 10.0 * (i + 1), (i * 7) % kRows, (i * 7 + 3) % kRows});
    TimeChart chart;
    chart.setChart(300, 1900);
    chart.startAt(0.0, 10.0 * kItems, 10.0 * kItems);
    chart.setRowHeight(20);
    chart.setClientHeight(600);
    QImage image(1900, 600, QImage::Format_RGB32);
    ChartTipAreas tips;
    for (auto _ : state) {
        image.fill(Qt::white);
        tips.clear();
        QPainter painter(&image);
        TimeChartPainter paint(painter, chart, kRows, tips);
        for (std::size_t r = 0; r < kRows; ++r) paint.rowGuide(r, Qt::black);
        paint.grid(0.0, Qt::black, Qt::black);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Item& item = items[i];
            if (i % 3 == 0) paint.bar(item.from, item.begin, item.end, 3, Qt::red, Qt::SolidPattern, 11, &item);
            if (i > 0) paint.connector(item.begin, item.from, item.to, 600, Qt::black, Qt::SolidLine);
            paint.bar(item.to, item.begin, item.end, 5, Qt::black, i % 5 ? Qt::SolidPattern : Qt::DiagCrossPattern, 10,
                      &item);
            if (i % 4 == 0) paint.roundMark(item.from, item.begin, 4, 6, Qt::black, Qt::yellow, 12, &item);
        }
        paint.marks({0.0, 10.0 * kItems / 2, 10.0 * kItems / 3}, {QColor(Qt::red), QColor(Qt::red), QColor(Qt::blue)});
        benchmark::DoNotOptimize(tips.areas().size());
    }
    state.counters["tip_areas"] = double(tips.areas().size());
}
BENCHMARK(BM_PaintPass)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
