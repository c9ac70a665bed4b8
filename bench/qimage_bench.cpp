// Cost of handing a 3000 x 2000 QImage to the library as a Picture and back,
// without encoding.
//
// Run:  cmake --build <build> --target qimage_bench && <build>/bench/qimage_bench
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>

#include "qt/qtinterop.h"

namespace {

QImage photo() {
    QImage img(3000, 2000, QImage::Format_ARGB32);
    img.fill(QColor(30, 120, 200, 180));
    return img;
}

void BM_PictureFromImage(benchmark::State& state) {
    const QImage img = photo();
    for (auto _ : state) benchmark::DoNotOptimize(driftpane::pictureFromImage(img));
}
BENCHMARK(BM_PictureFromImage)->Unit(benchmark::kMillisecond);

void BM_ImageFromPicture(benchmark::State& state) {
    const host::PicturePtr p = driftpane::pictureFromImage(photo());
    for (auto _ : state) benchmark::DoNotOptimize(driftpane::imageFromPicture(*p));
}
BENCHMARK(BM_ImageFromPicture)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
