// Painting cost of the skinned key view and the outline computation of a
// window mask, on the offscreen platform.
#include "ui/toolkit/png_button.h"
#include "ui/toolkit/skin_picture.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

using qv71t::ui::ButtonImages;
using qv71t::ui::CPngButton;

QImage statePicture(QColor colour) {
    QImage image(1340, 880, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A window with 115 key buttons (the keyboard, Fn and the G-keys) in a grid.
void BM_PaintKeyView(benchmark::State& state) {
    QWidget window;
    window.resize(1240, 780);
    const ButtonImages images{statePicture(Qt::darkGray), statePicture(Qt::gray),
                              statePicture(Qt::black), statePicture(Qt::darkGray),
                              statePicture(Qt::blue)};
    for (int i = 0; i < 115; ++i) {
        auto* key = new CPngButton(&window);
        const int x = 68 + (i % 23) * 46, y = 306 + (i / 23) * 46;
        key->setGeometry(x, y, 46, 46);
        key->setImages(x, y, images, false);
    }
    QImage target(window.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        window.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PaintKeyView)->Unit(benchmark::kMillisecond);

// Outline of a 1240 x 780 window with rounded corners (what the main skin's mask gives).
void BM_BitmapToRegion(benchmark::State& state) {
    QImage mask(1240, 780, QImage::Format_RGB32);
    mask.fill(Qt::white);
    {
        QPainter p(&mask);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(0, 0, 1240, 780), 14, 14);
    }
    for (auto _ : state) {
        const QRegion region = qv71t::ui::bitmapToRegion(mask, Qt::white, 0);
        benchmark::DoNotOptimize(region.rectCount());
    }
}
BENCHMARK(BM_BitmapToRegion)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
