// Driftpane against a QGraphicsView peer, in one process, interleaved.
//
// Both show the same scene: N translucent boxes (70 % opaque, HSV colours
// from std::mt19937 seeded with 42) in a 1617 x 2229 content, seen through a
// 1078 x 637 view, and both follow the same friction glide (the same offset
// at every tick). Repetitions alternate the control and the peer; every
// figure is the median over repetitions, every ratio is control / peer with
// the smallest and largest per-repetition ratio as its spread.
//
//   build/bench/driftpane-vs-peer               full run (about three minutes)
//   build/bench/driftpane-vs-peer --quick       smoke run (about ten seconds)
//   build/bench/driftpane-vs-peer --only=slow   the slow host alone (about 40 s a repetition)
//
// Measures:
//   1. a glide step in a live window: move, flush, let the event loop paint
//      into the backing store; the mean cost of a step over whole glides,
//      and the median, 95th percentile and worst of the steps that move the
//      content by at least a device pixel (run with QT_SCALE_FACTOR=1.5 or 2
//      for other screens; the header says the ratio);
//   2. an offscreen frame (the whole control painted into a picture), and a
//      plain copy of a view-sized image as the floor;
//   3. the worst and the median frame of the first scroll (a steady pan at
//      the glide's launch speed) over a content that was just built and
//      shown once (first-scroll stall), and the cost of that first display;
//   4. the first frame after a zoom change to 0.3 and to 2, against a whole
//      frame at zoom 1;
//   5. peak memory (resident set) in Raster mode for a 5000 x 5000 content,
//      against the bytes of the layer buffers that mode needs (run in a
//      child process, so that nothing else counts);
//   6. pixels repainted per glide step (the update rectangles the control
//      asks for, and what each widget is asked to paint), and the host's
//      paint calls per step (the peer: its paint events);
//   7. one wheel notch of glide: distance and duration with an idle UI
//      thread and with one that is busy 25 ms in every tick, each step
//      sampled when the control reports it;
//   8. a pinch: a zoom by 1.02 about a point every frame, 60 frames in and
//      90 out (from zoom 1 to 3.28 and down to 0.53), against the peer's
//      scale(1.02) about the same point: median frame, and the worst frame
//      against the pinch's own median;
//   9. a slow host: the host's paint handler draws the boxes and then works
//      a fixed time per call (0, 2 and 20 ms: a table each); the peer's scene
//      costs the same per paint (an item under the boxes, covering the
//      scene). In a content 2700 pixels tall, in a fresh window each time,
//      N = 3001 (--n for another): a steady pan of 50 px a frame over content
//      never shown (40 frames), the control's own glide from the top to the
//      bottom (the peer: the same friction glide on a 10 ms timer; a frame is
//      then the time from paint to paint), and a pinch of 1.02 a frame (30
//      frames). For each: the frames' median, 95th percentile and worst, the
//      frames over 16 ms, the control's time from its last frame until it
//      reports itself sharp (Sharp(); "never" after 5 s) against the peer's
//      last frame, the host's calls per frame, and the goal: the worst frame
//      against the instant host's (0 ms) worst, at most 2x (not held in
//      Vector mode, which draws at every repaint). At 20 ms also with the
//      control painting on its workers (PaintOnWorkers), in Raster and Hybrid.
//
// Screens: --scale=F runs at QT_SCALE_FACTOR F; --xvfb starts its own X
// server (Xvfb) and runs on it, --weston its own headless Wayland
// compositor (weston); --screens runs the live glide, first scroll and pinch
// on every screen in turn (offscreen at 1, 1.25, 1.5 and 2, X server and
// Wayland at 1, 1.5 and 2), one table each.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "driftpane/driftpane.h"
#include "driftpane/scrollmodel.h"
#include "geometry/doublerect.h"
#include "host/graphics.h"
#include "host/int32.h"
#include "host/picture.h"
#include "render/layerbuffers.h"
#include "render/refreshscheduler.h"
#include "scroller/scroller.h"

namespace {

// ---- The scene ----------------------------------------------------------------

constexpr int kViewWidth = 1078;   // pixels
constexpr int kViewHeight = 637;   // pixels
constexpr int kContentWidth = 1617;   // content pixels
constexpr int kContentHeight = 2229;  // content pixels
constexpr int kBigContent = 5000;     // content pixels, both sides, for the memory figure
// Content pixels, the slow host's content height: taller, so that every
// frame of its pan uncovers content never shown.
constexpr int kSlowContentHeight = 2700;
constexpr unsigned kSeed = 42;
constexpr double kOpacity = 0.7;
constexpr double kMinBox = 20, kMaxBox = 120;  // box side, content pixels
constexpr int kCounts[] = {104, 3001, 10000};

// The glide: friction 20 % per 10 ms tick from a velocity in pixels per tick,
// there and back, as the control's motion does it.
constexpr double kFriction = 20;
constexpr double kStartX = 200, kStartY = 400;      // content pixels
constexpr int kFirstScrollTicks = 20;               // ticks of the steady pan over fresh content
constexpr double kGlideVX = 15, kGlideVY = 50;      // pixels per tick
constexpr double kRestVelocity = 0.001;             // pixels per tick

// Targets.
constexpr double kLiveTarget = 1.0;        // control / peer, glide step in a live window
constexpr double kCopyTarget = 3.0;        // Raster frame / plain copy
constexpr double kStallTarget = 2.0;       // worst / median frame of a first scroll
constexpr double kZoomTarget = 2.0;        // first frame after a zoom change / zoom-1 frame
constexpr double kMemoryTarget = 1.2;      // peak resident growth / layer buffers needed
constexpr double kMotionTolerance = 0.05;  // busy / idle distance within 5 %
constexpr double kMotionTicks = 1.0;       // |busy - idle| glide duration, in ticks of the busy run
constexpr double kBusyMs = 25;             // ms the busy UI thread spends in every step

struct Box {
    double x, y, w, h;
    QColor colour;
};

std::vector<Box> makeBoxes(int count, int contentWidth, int contentHeight) {
    std::mt19937 random(kSeed);
    std::uniform_real_distribution<double> side(kMinBox, kMaxBox), unit(0, 1), hue(0, 359.999);
    std::vector<Box> boxes;
    boxes.reserve(count);
    for (int i = 0; i < count; ++i) {
        Box b;
        b.w = side(random);
        b.h = side(random);
        b.x = unit(random) * (contentWidth - b.w);
        b.y = unit(random) * (contentHeight - b.h);
        b.colour = QColor::fromHsvF(float(hue(random) / 360), float(0.4 + 0.6 * unit(random)),
                                    float(0.5 + 0.5 * unit(random)), float(kOpacity));
        boxes.push_back(b);
    }
    return boxes;
}

host::Color hostColour(const QColor& c) {
    // The framework's alpha byte counts transparency: 0 is opaque.
    return host::Color(std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue()),
                       std::uint8_t(255 - c.alpha()));
}

// Offsets of a friction glide, one per tick, until it comes to rest.
std::vector<std::pair<double, double>> glide(double x, double y, double vx, double vy) {
    std::vector<std::pair<double, double>> out;
    const double k = 1 - kFriction / 100;
    while (std::abs(vx) >= kRestVelocity || std::abs(vy) >= kRestVelocity) {
        x += vx;
        y += vy;
        vx *= k;
        vy *= k;
        out.emplace_back(x, y);
    }
    return out;
}

// Offsets of a steady pan at the glide's launch speed: every tick uncovers
// strips of the same size, so that a frame costing more than its neighbours
// is a stall and not a faster tick.
std::vector<std::pair<double, double>> steadyPan(double x, double y, double vx, double vy, int ticks) {
    std::vector<std::pair<double, double>> out;
    for (int i = 1; i <= ticks; ++i) out.emplace_back(x + i * vx, y + i * vy);
    return out;
}

std::vector<std::pair<double, double>> glideThereAndBack() {
    auto there = glide(kStartX, kStartY, kGlideVX, kGlideVY);
    auto back = glide(there.back().first, there.back().second, -kGlideVX, -kGlideVY);
    there.insert(there.end(), back.begin(), back.end());
    return there;
}

// ---- Time and statistics ------------------------------------------------------------

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// CPU time of the calling thread, ms: what a step costs where the platform
// paces repaints (a Wayland compositor), and waiting says nothing of the work.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The value below which a share q (0..1) of the values lie (nearest rank).
double quantile(std::vector<double> v, double q) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const size_t i = size_t(std::ceil(q * double(v.size()))) - (q > 0 ? 1 : 0);
    return v[std::min(i, v.size() - 1)];
}

void spin(double ms) {
    const auto t0 = Clock::now();
    while (msSince(t0) < ms) {
    }
}

// Counts the pixels a widget is asked to paint.
class PaintCounter : public QObject {
public:
    long long paints = 0;
    long long pixels = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region()) pixels += (long long)r.width() * r.height();
        }
        return false;
    }
};

// Runs the event loop until the widget has painted (or nothing is pending).
void paintNow(PaintCounter& counter, long long before) {
    for (int i = 0; i < 4 && counter.paints == before; ++i) QCoreApplication::processEvents();
}

// ---- The control ------------------------------------------------------------------------

class BenchPane : public Driftpane {
public:
    long long requestedPixels = 0;  // area handed to the platform's invalidation

    // Whether a scroll bar's thumb shows (it fades out once the content rests).
    bool ThumbsShown() const { return (ScrollH && ScrollH->Opacity() > 0) || (ScrollV && ScrollV->Opacity() > 0); }

    // One glide tick to the given offset: new scroll bounds, the scrollers
    // following, the zoom point, the repaint after a move; as a motion tick
    // does it, without the motion arithmetic.
    void GlideTo(double x, double y) {
        DoubleRectPtr r = scrollBounds();
        r->setLeft(-x);
        r->setTop(-y);
        setScrollBounds(r);
        for (Scroller* s : {ScrollH.get(), ScrollV.get()})
            if (s) s->Show(true);
        if (ScrollH && ScrollH->Scale != 0) {
            ScrollH->mValue = host::Int32((scrollBounds()->left() / ScrollH->Scale) * -1);
            ScrollH->setLeft(ScrollH->mValue);
        }
        if (ScrollV && ScrollV->Scale != 0) {
            ScrollV->mValue = host::Int32((scrollBounds()->top() / ScrollV->Scale) * -1);
            ScrollV->setTop(ScrollV->mValue);
        }
        SetZoomPoint(scrollBounds());
        ContentMoved();
    }
    // The refresh run, at once instead of 5 ms later.
    void Flush() {
        if (Regions->RefreshTimer) Regions->RefreshTimer->Fire();
    }
    double YOff() const { return ScrollY(); }
    bool Moving() const { return Scroll->MoverTimerX && Scroll->MoverTimerX->mode() != host::Timer::Mode::Off; }

    // Bytes of the content buffers the control holds now.
    long long BufferBytes() const {
        long long sum = 0;
        const driftpane::LayerBuffers& b = *Buffers;
        for (const host::PicturePtr& p :
             {b.RenderImage, b.RenderDrag, b.BufferImage, b.RenderImageScaled, b.renderDragScaled, b.ZoomBuffer}) {
            if (!p) continue;
            sum += 4LL * p->Width() * p->Height();
            if (p->HasMask()) sum += 4LL * p->Width() * p->Height();
        }
        return sum;
    }

    // Wall time spent in the control's paint handler (ms), for the phases.
    double paintMs = 0;
    Clock::time_point painted;  // when the last paint ended
    void Paint(host::Graphics& g, const std::vector<host::Rect>& areas) override {
        const auto t0 = std::chrono::steady_clock::now();
        Driftpane::Paint(g, areas);
        painted = std::chrono::steady_clock::now();
        paintMs += std::chrono::duration<double, std::milli>(painted - t0).count();
    }

    void PlatformInvalidate(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, bool erase) override {
        const long long l = std::max(0, x), t = std::max(0, y);
        const long long r = std::min<long long>((long long)x + w, Width());
        const long long b = std::min<long long>((long long)y + h, Height());
        if (r > l && b > t) requestedPixels += (r - l) * (b - t);
        Driftpane::PlatformInvalidate(x, y, w, h, erase);
    }
};

struct Control {
    // What the host's paint handler reads, declared before the control so
    // that it outlives the control's workers.
    std::vector<Box> boxes;
    std::vector<host::Color> colours;
    // PaintScrollingLayer calls; counted from any thread (the control's
    // workers may call the handler).
    std::atomic<long long> hostCalls{0};
    BenchPane pane;
    PaintCounter counter;

    Control() {
        pane.setSize(kViewWidth, kViewHeight);
        pane.widget()->installEventFilter(&counter);
        pane.widget()->setWindowTitle("Driftpane");
        slowHost(0);
        pane.OpenControl();
    }

    // The host's paint handler: the boxes in `area`, then `callMs` of busy
    // work per call (a slow host). It reads only the boxes and colours,
    // which do not change while the control shows them, and the Graphics it
    // is given, so that it may run on the control's workers.
    void slowHost(double callMs) {
        pane.events.PaintScrollingLayer = [this, callMs](host::Graphics& g, host::Graphics*,
                                                         const Vantry::DoubleRectPtr& a, double s, double ox,
                                                         double oy) {
            hostCalls.fetch_add(1, std::memory_order_relaxed);
            const double l = a->left(), t = a->top(), r = a->right(), b = a->bottom();
            for (size_t i = 0; i < boxes.size(); ++i) {
                const Box& bx = boxes[i];
                if (bx.x >= r || bx.y >= b || bx.x + bx.w <= l || bx.y + bx.h <= t) continue;
                g.setForeColor(colours[i]);
                const int x0 = host::Int32(std::floor((bx.x - ox) * s)), y0 = host::Int32(std::floor((bx.y - oy) * s));
                const int x1 = host::Int32(std::floor((bx.x + bx.w - ox) * s));
                const int y1 = host::Int32(std::floor((bx.y + bx.h - oy) * s));
                g.FillRect(x0, y0, x1 - x0, y1 - y0);
            }
            if (callMs > 0) spin(callMs);
            return true;
        };
    }

    void build(int count, Driftpane::Mode mode, int contentWidth = kContentWidth, int contentHeight = kContentHeight) {
        boxes = makeBoxes(count, contentWidth, contentHeight);
        colours.clear();
        for (const Box& b : boxes) colours.push_back(hostColour(b.colour));
        pane.setScrollingLayerSize(std::make_shared<host::Size>(contentWidth, contentHeight));
        pane.setRenderMode(mode);
    }

    void show() {
        pane.widget()->show();
        QCoreApplication::processEvents();
    }

    // Wall time of the parts of a step (ms): the motion tick, the refresh
    // run, the paint handler, and the rest of the event loop's painting
    // (backing store, flush).
    double tickMs = 0, flushMs = 0, loopMs = 0;

    // One glide tick, painted in the window.
    void step(double x, double y) {
        const long long before = counter.paints;
        const auto t0 = Clock::now();
        pane.GlideTo(x, y);
        const auto t1 = Clock::now();
        pane.Flush();
        const auto t2 = Clock::now();
        paintNow(counter, before);
        tickMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        flushMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
        loopMs += msSince(t2);
    }
    // A whole-control repaint without motion.
    void frame() {
        const long long before = counter.paints;
        pane.Invalidate(true);
        pane.Flush();
        paintNow(counter, before);
    }
    void settle(double x, double y) {
        step(x, y);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
};

// ---- The peer ------------------------------------------------------------------------

// The peer's view, noting when each paint ends.
class PeerView : public QGraphicsView {
public:
    using QGraphicsView::QGraphicsView;
    Clock::time_point painted;  // when the last paint ended

protected:
    void paintEvent(QPaintEvent* e) override {
        QGraphicsView::paintEvent(e);
        painted = Clock::now();
    }
};

struct Peer {
    QGraphicsScene scene;
    PeerView view;
    PaintCounter counter;

    Peer() : view(&scene) {
        view.setFrameStyle(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.setTransformationAnchor(QGraphicsView::NoAnchor);
        view.resize(kViewWidth, kViewHeight);
        view.viewport()->installEventFilter(&counter);
        view.setWindowTitle("QGraphicsView");
    }

    void build(int count, int contentWidth = kContentWidth, int contentHeight = kContentHeight) {
        scene.clear();
        scene.setSceneRect(0, 0, contentWidth, contentHeight);
        for (const Box& b : makeBoxes(count, contentWidth, contentHeight)) {
            auto* item = scene.addRect(QRectF(0, 0, b.w, b.h), Qt::NoPen, b.colour);
            item->setPos(b.x, b.y);
        }
    }

    void show() {
        view.show();
        QCoreApplication::processEvents();
    }

    void step(double x, double y) {
        const long long before = counter.paints;
        view.horizontalScrollBar()->setValue(int(std::lround(x)));
        view.verticalScrollBar()->setValue(int(std::lround(y)));
        paintNow(counter, before);
    }
    void frame() {
        const long long before = counter.paints;
        view.viewport()->update();
        paintNow(counter, before);
    }
    void settle(double x, double y) {
        step(x, y);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // Zooms by f about a view point: the scene point under it stays there,
    // as the control keeps it.
    void zoomAt(double f, const QPointF& at) {
        const QPointF scenePoint = view.mapToScene(at.toPoint());
        view.scale(f, f);
        const QPoint moved = view.mapFromScene(scenePoint) - at.toPoint();
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->value() + moved.x());
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + moved.y());
    }
};

const char* modeName(Driftpane::Mode m) {
    switch (m) {
        case Driftpane::Mode::Raster: return "Raster";
        case Driftpane::Mode::Vector: return "Vector";
        case Driftpane::Mode::Hybrid: return "Hybrid";
    }
    return "?";
}
constexpr Driftpane::Mode kModes[] = {Driftpane::Mode::Raster, Driftpane::Mode::Vector, Driftpane::Mode::Hybrid};

// ---- Results ----------------------------------------------------------------------------

// One row: per-repetition values of the control and of the peer (or of the
// reference the control is held against).
struct Row {
    std::string measure, mode, n, unit;
    std::vector<double> control, peer, ratio;
    double target = NAN;
    std::string targetText;
    bool lowerIsBetter = true;
    std::string note;
};

std::deque<Row> rows;
std::map<std::string, size_t> rowIndex;

Row& row(const std::string& measure, const std::string& mode, const std::string& n) {
    const std::string key = measure + "|" + mode + "|" + n;
    auto it = rowIndex.find(key);
    if (it != rowIndex.end()) return rows[it->second];
    rowIndex[key] = rows.size();
    Row r;
    r.measure = measure;
    r.mode = mode;
    r.n = n;
    rows.push_back(r);
    return rows.back();
}

void add(Row& r, double control, double peer) {
    r.control.push_back(control);
    r.peer.push_back(peer);
    r.ratio.push_back(control / peer);
}

std::string fmt(double v, const std::string& unit) {
    char buf[64];
    if (std::isnan(v)) return "-";
    if (unit == "ms")
        std::snprintf(buf, sizeof buf, v < 10 ? "%.3f ms" : "%.1f ms", v);
    else if (unit == "MB")
        std::snprintf(buf, sizeof buf, "%.1f MB", v);
    else if (unit == "px")
        std::snprintf(buf, sizeof buf, "%.0f px", v);
    else
        std::snprintf(buf, sizeof buf, "%.3g %s", v, unit.c_str());
    return buf;
}

// ---- Results of the slow host (9) ----

// The time a frame may take at 60 frames a second, ms.
constexpr double kFrameBudgetMs = 16;
// Worst frame with a slow host against the worst with an instant host, same
// mode and case.
constexpr double kSlowTarget = 2.0;

// A group of the slow host: what the host's paint costs per call (ms), and
// whether the control paints on its workers. The first is the instant host
// the others are held against.
struct SlowGroup {
    double callMs;
    bool workers;
};
constexpr SlowGroup kSlowGroups[] = {{0, false}, {2, false}, {20, false}, {20, true}};

enum SlowCase : int { kPan, kGlide, kPinch };
const char* const kSlowCaseNames[] = {"pan over new content", "glide over new content", "pinch over slow content"};

// One side of a case, a value per repetition.
struct SlowSide {
    std::vector<double> median, p95, worst;  // frame, ms
    std::vector<double> over, frames;        // frames over the budget, and all frames
    std::vector<double> sharp;               // ms (infinity: never); the peer: its last frame
    std::vector<double> calls;               // host paint calls per frame (the peer: paints of its slow item)
};
struct SlowRow {
    SlowSide control, peer;
    std::vector<double> medianRatio, worstRatio;  // control / peer
};
// Keyed by group, number of boxes, mode (its place in kModes) and case, in
// the order they are printed.
std::map<std::tuple<int, int, int, int>, SlowRow> slowRows;

std::string spread(const std::vector<double>& v) {
    if (v.empty()) return "-";
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f (%.2f-%.2f)", median(v), *lo, *hi);
    return buf;
}

std::string frameFigures(const SlowSide& s) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%s / %s / %s (%.0f/%.0f)", fmt(median(s.median), "ms").c_str(),
                  fmt(median(s.p95), "ms").c_str(), fmt(median(s.worst), "ms").c_str(), median(s.over),
                  median(s.frames));
    return buf;
}

// Prints the slow host's tables, one per group, and counts its goal checks.
void printSlowTables(int& passed, int& failed) {
    int group = -1;
    for (const auto& [key, r] : slowRows) {
        const auto [g, n, m, k] = key;
        if (group < 0)
            std::printf(
                "\n9. slow host, content %dx%d: frame median / p95 / worst (frames over %g ms / frames); "
                "ratios control / peer (min-max over the repetitions); sharp: the control from its last frame "
                "until Sharp(), the peer its last frame; goal: worst frame / the instant host's (0 ms) worst, "
                "same mode and case\n",
                kContentWidth, kSlowContentHeight, kFrameBudgetMs);
        if (g != group) {
            group = g;
            const SlowGroup& sg = kSlowGroups[g];
            std::printf("\nHost paint %g ms a call%s\n\n", sg.callMs, sg.workers ? " (on workers)" : "");
            std::printf(
                "| case | mode | N | control | peer | median ratio | worst ratio | sharp: control / peer | "
                "host calls per frame: control / peer | goal: worst / instant's, control (peer) | target | "
                "result |\n");
            std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
        }
        const double cSharp = median(r.control.sharp);
        const std::string sharp =
            (std::isinf(cSharp) ? std::string("never") : fmt(cSharp, "ms")) + " / " + fmt(median(r.peer.sharp), "ms");
        char calls[64];
        std::snprintf(calls, sizeof calls, "%.2f / %.2f", median(r.control.calls), median(r.peer.calls));
        std::string goal = "-", target, result = "-";
        const auto instant = slowRows.find({0, n, m, k});
        if (g != 0 && instant != slowRows.end()) {
            const double cq = median(r.control.worst) / median(instant->second.control.worst);
            const double pq = median(r.peer.worst) / median(instant->second.peer.worst);
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.2f (%.2f)", cq, pq);
            goal = buf;
            // Vector mode draws the content at every repaint: a slow host
            // slows every frame by design.
            if (kModes[m] != Driftpane::Mode::Vector) {
                target = "<= 2x instant";
                const bool ok = cq <= kSlowTarget;
                result = ok ? "pass" : "FAIL";
                (ok ? passed : failed)++;
            }
        }
        std::printf("| %s | %s | %d | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", kSlowCaseNames[k],
                    modeName(kModes[m]), n, frameFigures(r.control).c_str(), frameFigures(r.peer).c_str(),
                    spread(r.medianRatio).c_str(), spread(r.worstRatio).c_str(), sharp.c_str(), calls, goal.c_str(),
                    target.c_str(), result.c_str());
    }
}

void printTable(const std::string& header) {
    std::printf("\n%s\n\n", header.c_str());
    if (!rows.empty()) {
        std::printf("| measure | mode | N | control | peer / reference | ratio (min-max) | target | result |\n");
        std::printf("|---|---|---|---|---|---|---|---|\n");
    }
    int passed = 0, failed = 0;
    // Grouped by measure, then mode, then number of boxes.
    std::vector<const Row*> sorted;
    for (const Row& r : rows) sorted.push_back(&r);
    auto modeRank = [](const std::string& m) { return m == "Raster" ? 0 : m == "Vector" ? 1 : 2; };
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Row* a, const Row* b) {
        const int ma = a->measure[0], mb = b->measure[0];
        if (ma != mb) return ma < mb;
        if (modeRank(a->mode) != modeRank(b->mode)) return modeRank(a->mode) < modeRank(b->mode);
        return std::atoi(a->n.c_str()) < std::atoi(b->n.c_str());
    });
    for (const Row* row : sorted) {
        const Row& r = *row;
        const double c = median(r.control), p = median(r.peer), q = median(r.ratio);
        const auto [lo, hi] = std::minmax_element(r.ratio.begin(), r.ratio.end());
        char ratio[96];
        std::snprintf(ratio, sizeof ratio, "%.2f (%.2f-%.2f)", q, r.ratio.empty() ? NAN : *lo,
                      r.ratio.empty() ? NAN : *hi);
        std::string result = "-";
        if (!std::isnan(r.target)) {
            const bool ok = r.lowerIsBetter ? q <= r.target : std::abs(q - 1) <= r.target;
            result = ok ? "pass" : "FAIL";
            (ok ? passed : failed)++;
        }
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", r.measure.c_str(), r.mode.c_str(), r.n.c_str(),
                    fmt(c, r.unit).c_str(), fmt(p, r.unit).c_str(), ratio, r.targetText.c_str(), result.c_str());
    }
    printSlowTables(passed, failed);
    std::printf("\n%d targets met, %d missed.\n", passed, failed);
}

// ---- Memory (child process) --------------------------------------------------------------

long long procStatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0) return std::atoll(line.c_str() + n + 1);
    return -1;
}

// Prints "baseline peak buffers needed" in bytes for one run of the control
// (or the peer) with a 5000 x 5000 content in Raster mode.
int memoryChild(bool peer, double zoom) {
    const int count = 3001;
    const auto path = glide(1000, 1000, kGlideVX, kGlideVY);
    if (peer) {
        Peer p;
        p.show();
        const long long base = procStatusKb("VmRSS:") * 1024;
        p.build(count, kBigContent, kBigContent);
        if (zoom != 1) p.view.setTransform(QTransform::fromScale(zoom, zoom));
        for (auto [x, y] : path) p.step(x, y);
        std::printf("%lld %lld 0 0\n", base, procStatusKb("VmHWM:") * 1024);
        return 0;
    }
    Control c;
    c.show();
    const long long base = procStatusKb("VmRSS:") * 1024;
    c.build(count, Driftpane::Mode::Raster, kBigContent, kBigContent);
    c.settle(1000, 1000);
    if (zoom != 1) {
        c.pane.setZoom(zoom);
        c.frame();
    }
    for (auto [x, y] : path) c.step(x, y);
    // What Raster needs: the rendered scrolling layer at zoom 1, its reduced
    // copy below zoom 1, and one view-sized image.
    long long needed = 4LL * kBigContent * kBigContent + 4LL * kViewWidth * kViewHeight;
    if (zoom < 1) needed += (long long)(4 * std::ceil(kBigContent * zoom) * std::ceil(kBigContent * zoom));
    std::printf("%lld %lld %lld %lld\n", base, procStatusKb("VmHWM:") * 1024, c.pane.BufferBytes(), needed);
    return 0;
}

struct MemoryFigures {
    double base = NAN, peak = NAN, held = NAN, needed = NAN;
    bool ok = false;
};

MemoryFigures runMemoryChild(const char* self, bool peer, double zoom) {
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QString::fromLocal8Bit(self),
                {"--memory-child", peer ? "peer" : "control", QString::number(zoom)});
    MemoryFigures m;
    if (!child.waitForFinished(120000) || child.exitCode() != 0) return m;
    const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
    if (f.size() != 4) return m;
    m = {f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toDouble(), true};
    return m;
}

// ---- The measures ------------------------------------------------------------------------

struct Settings {
    int reps = 3;
    std::vector<int> counts{std::begin(kCounts), std::end(kCounts)};
    int frames = 7;  // offscreen frames per repetition
    bool quick = false;
};

bool phases = false;  // print where the time of a live step goes

// 1 and 6: a glide there and back in the live window.
void liveGlide(Control& c, Peer& p, const std::string& mode, int n, bool controlFirst, double zoom = 1) {
    static const auto path = glideThereAndBack();
    if (zoom != 1) {
        c.pane.setZoom(zoom);
        p.view.setTransform(QTransform::fromScale(zoom, zoom));
    }
    c.settle(kStartX, kStartY);
    p.settle(kStartX, kStartY);
    double cms = 0, pms = 0;
    long long cpx = 0, ppx = 0, creq = 0;
    // The steps that move the content on screen by at least a device pixel
    // (at the screen's ratio): the peer paints nothing on the others, and a
    // user sees only these.
    const double ratio = c.pane.widget()->devicePixelRatioF();
    std::vector<bool> moves;
    {
        double px = std::round(kStartX * zoom * ratio), py = std::round(kStartY * zoom * ratio);
        for (auto [x, y] : path) {
            const double nx = std::round(x * zoom * ratio), ny = std::round(y * zoom * ratio);
            moves.push_back(nx != px || ny != py);
            px = nx, py = ny;
        }
    }
    std::vector<double> cStep, pStep;  // ms of each moving step
    std::vector<double> cCpu, pCpu;    // the UI thread's CPU ms of each moving step
    long long cCalls = 0, pPaints = 0;
    auto runControl = [&] {
        const long long px0 = c.counter.pixels, req0 = c.pane.requestedPixels, calls0 = c.hostCalls;
        c.tickMs = c.flushMs = c.loopMs = c.pane.paintMs = 0;
        const auto t0 = Clock::now();
        for (size_t i = 0; i < path.size(); ++i) {
            const auto s0 = Clock::now();
            const double u0 = threadCpuMs();
            c.step(path[i].first, path[i].second);
            if (moves[i]) cStep.push_back(msSince(s0)), cCpu.push_back(threadCpuMs() - u0);
        }
        cms = msSince(t0) / double(path.size());
        if (phases) {
            const double k = 1.0 / double(path.size());
            std::printf("phases %s N=%d zoom %g per step: tick %.3f ms, refresh run %.3f ms, Paint %.3f ms, "
                        "rest of the event loop %.3f ms\n",
                        mode.c_str(), n, zoom, c.tickMs * k, c.flushMs * k, c.pane.paintMs * k,
                        (c.loopMs - c.pane.paintMs) * k);
        }
        cpx = c.counter.pixels - px0;
        creq = c.pane.requestedPixels - req0;
        cCalls = c.hostCalls - calls0;
    };
    auto runPeer = [&] {
        const long long px0 = p.counter.pixels, paints0 = p.counter.paints;
        const auto t0 = Clock::now();
        for (size_t i = 0; i < path.size(); ++i) {
            const auto s0 = Clock::now();
            const double u0 = threadCpuMs();
            p.step(path[i].first, path[i].second);
            if (moves[i]) pStep.push_back(msSince(s0)), pCpu.push_back(threadCpuMs() - u0);
        }
        pms = msSince(t0) / double(path.size());
        ppx = p.counter.pixels - px0;
        pPaints = p.counter.paints - paints0;
    };
    if (controlFirst) {
        runControl();
        runPeer();
    } else {
        runPeer();
        runControl();
    }
    // On a real screen, what the window shows after the glide (once settled)
    // must be what a whole repaint shows: the pixels reused along the way
    // are checked, not only timed.
    if (std::getenv("DRIFTPANE_BENCH_CHECK") || QGuiApplication::platformName() != "offscreen") {
        // Once the thumbs have faded out: grabbed while they fade, the
        // screen may show the step of the fade before the one a whole
        // repaint draws.
        const auto t0 = Clock::now();
        while (msSince(t0) < 400 || (c.pane.ThumbsShown() && msSince(t0) < 5000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const auto t1 = Clock::now();
        while (msSince(t1) < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QWidget* w = c.pane.widget();
        const QImage shown = w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage whole = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (const char* dump = std::getenv("DRIFTPANE_BENCH_DUMP")) {
            static int k = 0;
            ++k;
            shown.save(QString("%1/%2-%3-%4-shown.png").arg(dump).arg(QString::fromStdString(mode)).arg(n).arg(k));
            whole.save(QString("%1/%2-%3-%4-whole.png").arg(dump).arg(QString::fromStdString(mode)).arg(n).arg(k));
        }
        long long differ = 0;
        if (shown.size() == whole.size()) {
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if (shown.pixel(x, y) != whole.pixel(x, y)) ++differ;
        } else {
            differ = -1;
        }
        Row& e = row("6. pixels on screen unlike a whole repaint, after the glide", mode, std::to_string(n));
        e.unit = "px";
        e.control.push_back(double(differ));
        e.peer.push_back(0);
        e.ratio.push_back(NAN);
    }
    const std::string N = std::to_string(n);
    // The steps a user sees: median, 95th percentile and worst of the steps
    // that move the content, control against peer.
    for (const auto& [what, q] : {std::pair<const char*, double>{"median", 0.5}, {"p95", 0.95}, {"worst", 1.0}}) {
        char name[96];
        std::snprintf(name, sizeof name, "1. live glide step at zoom %g, moving steps: %s", zoom, what);
        Row& m = row(name, mode, N);
        m.unit = "ms";
        add(m, quantile(cStep, q), quantile(pStep, q));
    }
    {
        char name[96];
        std::snprintf(name, sizeof name, "1. live glide step at zoom %g, moving steps: UI thread CPU, median", zoom);
        Row& u = row(name, mode, N);
        u.unit = "ms";
        add(u, quantile(cCpu, 0.5), quantile(pCpu, 0.5));
    }
    if (zoom != 1) {
        // Beyond the targets: the same glide over the content enlarged.
        char name[64];
        std::snprintf(name, sizeof name, "1. live glide step at zoom %g", zoom);
        Row& z = row(name, mode, N);
        z.unit = "ms";
        add(z, cms, pms);
        c.pane.setZoom(1);
        p.view.setTransform(QTransform());
        c.settle(kStartX, kStartY);
        p.settle(kStartX, kStartY);
        return;
    }
    Row& r = row("1. live glide step", mode, N);
    r.unit = "ms";
    r.target = kLiveTarget;
    r.targetText = "<= 1x peer";
    add(r, cms, pms);
    const double steps = double(path.size());
    // The same for every number of boxes: one row per mode.
    Row& px = row("6. pixels painted per step", mode, "all");
    px.unit = "px";
    add(px, cpx / steps, ppx / steps);
    Row& rq = row("6. pixels requested per step", mode, "all");
    rq.unit = "px";
    add(rq, creq / steps, ppx / steps);
    Row& hc = row("6. host paint calls per step (peer: paint events)", mode, "all");
    hc.unit = "calls";
    add(hc, double(cCalls) / steps, double(pPaints) / steps);
}

// 8: a pinch about a point, frame by frame.
constexpr double kPinchStep = 1.02;
constexpr int kPinchIn = 60, kPinchOut = 90;
constexpr double kPinchTarget = 2.0;  // worst / median frame

void pinch(Control& c, Peer& p, const std::string& mode, int n, bool controlFirst) {
    const QPointF at(kViewWidth * 0.4, kViewHeight * 0.6);
    std::vector<double> factors(kPinchIn, kPinchStep);
    factors.insert(factors.end(), kPinchOut, 1 / kPinchStep);
    std::vector<double> cf, pf;
    double cZoom = 0, pZoom = 0;
    auto control = [&] {
        c.pane.setZoom(1);
        c.settle(kStartX, kStartY);
        for (double f : factors) {
            const long long before = c.counter.paints;
            const auto t0 = Clock::now();
            c.pane.ZoomAt(f, at.x(), at.y());
            c.pane.Flush();
            paintNow(c.counter, before);
            cf.push_back(msSince(t0));
            if (cf.size() == kPinchIn) cZoom = c.pane.Zoom();
        }
        c.pane.setZoom(1);
        c.settle(kStartX, kStartY);
    };
    auto peer = [&] {
        p.view.setTransform(QTransform());
        p.settle(kStartX, kStartY);
        for (double f : factors) {
            const long long before = p.counter.paints;
            const auto t0 = Clock::now();
            p.zoomAt(f, at);
            paintNow(p.counter, before);
            pf.push_back(msSince(t0));
            if (pf.size() == kPinchIn) pZoom = p.view.transform().m11();
        }
        p.view.setTransform(QTransform());
        p.settle(kStartX, kStartY);
    };
    if (controlFirst)
        control(), peer();
    else
        peer(), control();
    if (phases) {
        std::printf("phases %s N=%d pinch frames (zoom, ms):", mode.c_str(), n);
        double z = 1;
        for (size_t i = 0; i < cf.size(); ++i) {
            z *= factors[i];
            if (cf[i] > 2 * median(cf)) std::printf(" [%zu] %.3f %.3f", i, z, cf[i]);
        }
        std::printf("\n");
    }
    const std::string N = std::to_string(n);
    Row& m = row("8. pinch frame: median", mode, N);
    m.unit = "ms";
    m.target = kLiveTarget;
    m.targetText = "<= 1x peer";
    add(m, median(cf), median(pf));
    Row& q = row("8. pinch frame: p95", mode, N);
    q.unit = "ms";
    add(q, quantile(cf, 0.95), quantile(pf, 0.95));
    Row& w = row("8. pinch: worst / median frame", mode, N);
    w.unit = "x";
    w.target = kPinchTarget;
    w.targetText = "<= 2x median";
    const double cw = *std::max_element(cf.begin(), cf.end()), pw = *std::max_element(pf.begin(), pf.end());
    w.control.push_back(cw / median(cf));
    w.peer.push_back(pw / median(pf));
    w.ratio.push_back(cw / median(cf));
    Row& z = row("8. pinch: zoom after 60 frames of 1.02", mode, N);
    z.unit = "x";
    add(z, cZoom, pZoom);
}

// 2: offscreen frames, and the plain copy.
void offscreenFrames(Control& c, Peer& p, const std::string& mode, int n, int frames, bool controlFirst) {
    c.settle(kStartX + 37.5, kStartY + 125.25);
    p.settle(kStartX + 37.5, kStartY + 125.25);
    host::PicturePtr target = host::Picture::NewAlpha(kViewWidth, kViewHeight);
    QImage peerTarget(kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied);
    QImage copySource(kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied);
    copySource.fill(QColor(120, 130, 140));
    QImage copyTarget(kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied);

    std::vector<double> ct, pt, cp;
    auto control = [&] {
        const auto t0 = Clock::now();
        c.pane.RenderInto(*target);
        ct.push_back(msSince(t0));
    };
    auto peer = [&] {
        const auto t0 = Clock::now();
        QPainter painter(&peerTarget);
        painter.fillRect(peerTarget.rect(), Qt::white);
        p.view.render(&painter, QRectF(peerTarget.rect()), p.view.viewport()->rect());
        painter.end();
        pt.push_back(msSince(t0));
    };
    auto copy = [&] {
        const auto t0 = Clock::now();
        QPainter painter(&copyTarget);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, copySource);
        painter.end();
        cp.push_back(msSince(t0));
    };
    control();  // warm
    peer();
    copy();
    ct.clear(), pt.clear(), cp.clear();
    for (int i = 0; i < frames; ++i) {
        if (controlFirst) control(), peer(), copy();
        else peer(), control(), copy();
    }
    const std::string N = std::to_string(n);
    Row& r = row("2. offscreen frame", mode, N);
    r.unit = "ms";
    add(r, median(ct), median(pt));
    if (mode == "Raster") {
        Row& k = row("2. Raster frame / plain copy", mode, N);
        k.unit = "ms";
        k.target = kCopyTarget;
        k.targetText = "<= 3x copy";
        add(k, median(ct), median(cp));
    }
}

// 3: a glide right after building the content, in a fresh window.
void firstGlide(Driftpane::Mode mode, int n, bool controlFirst) {
    const auto path = steadyPan(kStartX, kStartY, kGlideVX, kGlideVY, kFirstScrollTicks);
    std::vector<double> cf, pf;
    double cShow = 0, pShow = 0;
    // The window is shown empty, the content is built and shown once where
    // the scroll starts (its first display, measured on its own), then the
    // first scroll begins: a steady pan, whose frames should all cost alike.
    auto control = [&] {
        Control c;
        c.show();
        c.build(n, mode);
        auto t0 = Clock::now();
        c.settle(kStartX, kStartY);
        cShow = msSince(t0);
        if (phases)
            std::printf("phases %s N=%d first display %.3f ms: tick %.3f, refresh run %.3f, Paint %.3f, "
                        "rest of the first step %.3f ms\n",
                        modeName(mode), n, cShow, c.tickMs, c.flushMs, c.pane.paintMs, c.loopMs - c.pane.paintMs);
        for (auto [x, y] : path) {
            const double tick = c.tickMs, flush = c.flushMs, loop = c.loopMs, paint = c.pane.paintMs;
            t0 = Clock::now();
            c.step(x, y);
            cf.push_back(msSince(t0));
            if (phases && cf.size() <= 3)
                std::printf("phases %s N=%d first scroll step %zu: tick %.3f, refresh run %.3f, Paint %.3f, rest %.3f ms\n",
                            modeName(mode), n, cf.size(), c.tickMs - tick, c.flushMs - flush, c.pane.paintMs - paint,
                            c.loopMs - loop - (c.pane.paintMs - paint));
        }
    };
    auto peer = [&] {
        Peer p;
        p.scene.setSceneRect(0, 0, kContentWidth, kContentHeight);
        p.show();
        p.build(n);
        auto t0 = Clock::now();
        p.settle(kStartX, kStartY);
        pShow = msSince(t0);
        for (auto [x, y] : path) {
            t0 = Clock::now();
            p.step(x, y);
            pf.push_back(msSince(t0));
        }
    };
    if (controlFirst) control(), peer();
    else peer(), control();
    if (phases) {
        std::printf("phases %s N=%d first scroll, ms:", modeName(mode), n);
        for (double f : cf) std::printf(" %.3f", f);
        std::printf("\n  peer:");
        for (double f : pf) std::printf(" %.3f", f);
        std::printf("\n");
    }
    const double cw = *std::max_element(cf.begin(), cf.end()), cm = median(cf);
    const double pw = *std::max_element(pf.begin(), pf.end()), pm = median(pf);
    const std::string N = std::to_string(n);
    Row& r = row("3. first scroll: worst / median frame", modeName(mode), N);
    r.unit = "x";
    r.target = kStallTarget;
    r.targetText = "<= 2x median";
    r.control.push_back(cw / cm);
    r.peer.push_back(pw / pm);
    r.ratio.push_back(cw / cm);
    Row& w = row("3. first scroll: worst frame", modeName(mode), N);
    w.unit = "ms";
    add(w, cw, pw);
    Row& d = row("3. first display of the built content", modeName(mode), N);
    d.unit = "ms";
    add(d, cShow, pShow);
}

// 4: the first frame after a zoom change, against a whole frame at zoom 1.
void zoomChange(Control& c, Peer& p, const std::string& mode, int n, bool controlFirst) {
    const std::string N = std::to_string(n);
    for (double z : {0.3, 2.0}) {
        c.pane.setZoom(1);
        c.settle(kStartX, kStartY);
        p.view.setTransform(QTransform());
        p.settle(kStartX, kStartY);
        double cRef = 0, pRef = 0, cFirst = 0, pFirst = 0;
        auto control = [&] {
            std::vector<double> t;
            for (int i = 0; i < 3; ++i) {
                const auto t0 = Clock::now();
                c.frame();
                t.push_back(msSince(t0));
            }
            cRef = median(t);
            const long long before = c.counter.paints;
            const double paint0 = c.pane.paintMs;
            const auto t0 = Clock::now();
            c.pane.setZoom(z);
            const auto t1 = Clock::now();
            c.pane.Flush();
            const auto t2 = Clock::now();
            paintNow(c.counter, before);
            cFirst = msSince(t0);
            if (phases)
                std::printf("phases %s N=%d zoom %g: setter %.3f ms, refresh run %.3f ms, Paint %.3f ms, "
                            "rest of the loop %.3f ms; zoom-1 frame %.3f ms\n",
                            mode.c_str(), n, z, std::chrono::duration<double, std::milli>(t1 - t0).count(),
                            std::chrono::duration<double, std::milli>(t2 - t1).count(), c.pane.paintMs - paint0,
                            msSince(t2) - (c.pane.paintMs - paint0), cRef);
        };
        auto peer = [&] {
            std::vector<double> t;
            for (int i = 0; i < 3; ++i) {
                const auto t0 = Clock::now();
                p.frame();
                t.push_back(msSince(t0));
            }
            pRef = median(t);
            const long long before = p.counter.paints;
            const auto t0 = Clock::now();
            p.view.setTransform(QTransform::fromScale(z, z));
            paintNow(p.counter, before);
            pFirst = msSince(t0);
        };
        if (controlFirst) control(), peer();
        else peer(), control();
        char name[64];
        std::snprintf(name, sizeof name, "4. first frame at zoom %g / zoom-1 frame", z);
        Row& r = row(name, mode, N);
        r.unit = "x";
        r.target = kZoomTarget;
        r.targetText = "<= 2x zoom 1";
        r.control.push_back(cFirst / cRef);
        r.peer.push_back(pFirst / pRef);
        r.ratio.push_back(cFirst / cRef);
    }
    c.pane.setZoom(1);
    c.settle(kStartX, kStartY);
    p.view.setTransform(QTransform());
    p.settle(kStartX, kStartY);
}

// 7: one wheel notch, idle and busy. Each step of the glide is sampled
// where the control reports it (Scrolled), before the busy handler spins,
// so that the trace shows where the motion put the content at each firing
// and not how long the host's handler then took.
struct Notch {
    double distance = 0;  // view pixels
    double duration = 0;  // ms from the notch to the last step that moved the content
    double t95 = 0;       // ms until 95 % of the distance was covered
    double tick = 0;      // ms, median time between two steps
};

Notch wheelNotch(Control& c, double busyMs) {
    const double y0 = c.pane.YOff();
    std::vector<std::pair<double, double>> trace;
    auto t0 = Clock::now();
    c.pane.events.Scrolled = [&] {
        trace.emplace_back(msSince(t0), c.pane.YOff());
        if (busyMs > 0) spin(busyMs);
    };
    const QPointF at(kViewWidth / 2.0, kViewHeight / 2.0);
    QWheelEvent wheel(at, c.pane.widget()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    t0 = Clock::now();
    QCoreApplication::sendEvent(c.pane.widget(), &wheel);
    while (c.pane.Moving() && msSince(t0) < 10000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    c.pane.events.Scrolled = nullptr;
    Notch n;
    if (trace.empty()) return n;
    n.distance = trace.back().second - y0;
    for (size_t i = 0; i < trace.size(); ++i)
        if (i == 0 || trace[i].second != trace[i - 1].second) n.duration = trace[i].first;
    for (auto [t, y] : trace)
        if (std::abs(y - y0) >= 0.95 * std::abs(n.distance)) {
            n.t95 = t;
            break;
        }
    std::vector<double> gaps;
    for (size_t i = 1; i < trace.size(); ++i) gaps.push_back(trace[i].first - trace[i - 1].first);
    n.tick = median(gaps);
    return n;
}

// The content is light (Vector, few boxes), so that an idle UI thread is
// really idle: painting a step costs well under a millisecond.
constexpr int kMotionBoxes = 104;

void timeBasedMotion(Control& c, int reps) {
    c.build(kMotionBoxes, Driftpane::Mode::Vector);
    const std::string N = std::to_string(kMotionBoxes);
    for (int i = 0; i < reps; ++i) {
        c.settle(kStartX, kStartY);
        const bool busyFirst = i % 2;
        Notch idle, busy;
        if (busyFirst) {
            busy = wheelNotch(c, kBusyMs);
            c.settle(kStartX, kStartY);
            idle = wheelNotch(c, 0);
        } else {
            idle = wheelNotch(c, 0);
            c.settle(kStartX, kStartY);
            busy = wheelNotch(c, kBusyMs);
        }
        Row& d = row("7. notch glide distance, busy vs idle", "Vector", N);
        d.unit = "px";
        d.target = kMotionTolerance;
        d.targetText = "= idle (5 %)";
        d.lowerIsBetter = false;
        add(d, busy.distance, idle.distance);
        // The glide ends at a firing; a busy thread fires every `tick` ms, so
        // its end may come up to one of its ticks after the idle end.
        Row& t = row("7. notch glide duration, busy - idle, against one busy tick", "Vector", N);
        t.unit = "ms";
        t.target = kMotionTicks;
        t.targetText = "within 1 tick";
        add(t, std::abs(busy.duration - idle.duration), busy.tick);
        Row& b = row("7. notch glide duration, busy vs idle", "Vector", N);
        b.unit = "ms";
        add(b, busy.duration, idle.duration);
        Row& q = row("7. notch glide, time to 95 % distance", "Vector", N);
        q.unit = "ms";
        add(q, busy.t95, idle.t95);
    }
}

// 9: a slow host. The host's paint costs a fixed time per call; the
// control's frames should stay near those of an instant host, and what it
// could not draw in time should turn sharp soon after the motion.

// At 20 ms a call the host's time outweighs the boxes': --n=104 adds little.
constexpr int kSlowCounts[] = {3001};
constexpr double kPanStep = 50;  // view px per frame
constexpr double kSharpCapMs = 5000;

// How long the cases run.
struct SlowPlan {
    int panFrames;
    int pinchFrames;
    double glideTo;  // content px, where the glide from the top ends
};
constexpr SlowPlan kSlowPlan{40, 30, kSlowContentHeight - kViewHeight};
constexpr SlowPlan kQuickSlowPlan{5, 4, 400};

// The peer's share of a slow host: an item under the boxes, covering the
// scene, whose paint costs a fixed time per call.
class SlowItem : public QGraphicsItem {
public:
    SlowItem(const QRectF& rect, double callMs) : rect_(rect), callMs_(callMs) { setZValue(-1); }
    QRectF boundingRect() const override { return rect_; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {
        ++calls;
        if (callMs_ > 0) spin(callMs_);
    }
    long long calls = 0;

private:
    QRectF rect_;
    double callMs_;
};

// A timer that wakes the event loop every millisecond while it exists, so
// that a loop waiting for events asks again soon without spinning.
struct Waker {
    QTimer timer;
    Waker() {
        timer.setTimerType(Qt::PreciseTimer);
        timer.start(1);
    }
};

// Runs the event loop for `ms`.
void idleFor(double ms) {
    const Waker waker;
    const auto t0 = Clock::now();
    while (msSince(t0) < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Runs the event loop until the control shows everything sharp: ms, or
// infinity at the cap.
double untilSharp(Control& c, double capMs) {
    const Waker waker;
    const auto t0 = Clock::now();
    while (!c.pane.Sharp()) {
        if (msSince(t0) >= capMs) return INFINITY;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return msSince(t0);
}

// Runs the event loop while `going` and records the frames a user sees:
// from t0 to the end of the widget's first paint (`painted`), then from
// paint to paint. A step that leaves the screen as it is (the content moved
// by less than a pixel) sets `upToDate`: the next frame counts from there.
// The paint of the last step is waited for when it is already due.
void loopFrames(PaintCounter& counter, const Clock::time_point& painted, Clock::time_point t0,
                const std::function<bool()>& going, std::vector<double>& frames,
                const Clock::time_point* upToDate = nullptr) {
    const Waker waker;
    long long seen = counter.paints;
    auto last = t0;
    auto note = [&] {
        if (counter.paints == seen) return;
        seen = counter.paints;
        if (painted <= last) return;  // a paint event that painted nothing
        if (upToDate && *upToDate < painted) last = std::max(last, *upToDate);
        frames.push_back(std::chrono::duration<double, std::milli>(painted - last).count());
        last = painted;
    };
    while (going() && msSince(t0) < 20000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        note();
    }
    QCoreApplication::processEvents();
    note();
}

struct SlowRun {
    std::vector<double> frames;  // ms each
    double sharp = NAN;          // ms from the last frame until sharp (infinity: never); the peer: its last frame
    double calls = 0;            // host paint calls during the frames (the peer: paints of its slow item)
};

const QPointF kSlowPinchAt(kViewWidth * 0.4, kViewHeight * 0.6);

SlowRun slowControl(SlowCase kase, Driftpane::Mode mode, int n, const SlowGroup& group, const SlowPlan& plan) {
    Control c;
    c.pane.setPaintOnWorkers(group.workers);
    c.slowHost(group.callMs);
    c.show();
    c.build(n, mode, kContentWidth, kSlowContentHeight);
    const double x0 = kase == kPinch ? kStartX : 0, y0 = kase == kPinch ? kStartY : 0;
    c.settle(x0, y0);
    const double startSharp = untilSharp(c, kSharpCapMs);
    // A user looks at what is shown before moving it: the control's work
    // at rest (its overview of the content) is done meanwhile.
    idleFor(std::max(300.0, 12 * group.callMs + 100));
    SlowRun run;
    const long long calls0 = c.hostCalls;
    c.tickMs = c.flushMs = c.loopMs = c.pane.paintMs = 0;
    switch (kase) {
        case kPan:
            for (int i = 1; i <= plan.panFrames; ++i) {
                const auto t0 = Clock::now();
                c.step(x0, y0 + i * kPanStep);
                run.frames.push_back(msSince(t0));
            }
            break;
        case kGlide: {
            const auto t0 = Clock::now();
            c.pane.glideTo(x0, plan.glideTo);
            const std::function<bool()> moving = [&] { return c.pane.Moving(); };
            loopFrames(c.counter, c.pane.painted, t0, moving, run.frames);
            break;
        }
        case kPinch:
            for (int i = 0; i < plan.pinchFrames; ++i) {
                const long long before = c.counter.paints;
                const auto t0 = Clock::now();
                c.pane.ZoomAt(kPinchStep, kSlowPinchAt.x(), kSlowPinchAt.y());
                c.pane.Flush();
                paintNow(c.counter, before);
                run.frames.push_back(msSince(t0));
            }
            break;
    }
    run.calls = double(c.hostCalls - calls0);
    const double framePaintMs = c.pane.paintMs;
    run.sharp = untilSharp(c, kSharpCapMs);
    if (phases) {
        double total = 0;
        for (double f : run.frames) total += f;
        const double k = run.frames.empty() ? 0 : 1.0 / double(run.frames.size());
        std::printf(
            "phases slow %g ms%s %s N=%d %s: start sharp after %.1f ms; %zu frames, per frame: %.1f ms, "
            "host calls %.2f, Paint %.3f ms (tick %.3f, refresh run %.3f); sharp after %.1f ms with %lld more "
            "calls; frames ms:",
            group.callMs, group.workers ? " (on workers)" : "", modeName(mode), n, kSlowCaseNames[kase], startSharp,
            run.frames.size(), total * k, run.calls * k, framePaintMs * k, c.tickMs * k, c.flushMs * k, run.sharp,
            c.hostCalls - calls0 - (long long)run.calls);
        for (double f : run.frames) std::printf(" %.1f", f);
        std::printf("\n");
    }
    return run;
}

SlowRun slowPeer(SlowCase kase, int n, const SlowGroup& group, const SlowPlan& plan) {
    Peer p;
    p.show();
    p.build(n, kContentWidth, kSlowContentHeight);
    auto* slow = new SlowItem(p.scene.sceneRect(), group.callMs);  // the scene owns it
    p.scene.addItem(slow);
    const double x0 = kase == kPinch ? kStartX : 0, y0 = kase == kPinch ? kStartY : 0;
    p.settle(x0, y0);
    SlowRun run;
    const long long calls0 = slow->calls;
    switch (kase) {
        case kPan:
            for (int i = 1; i <= plan.panFrames; ++i) {
                const auto t0 = Clock::now();
                p.step(x0, y0 + i * kPanStep);
                run.frames.push_back(msSince(t0));
            }
            break;
        case kGlide: {
            // The control's glide: a 10 ms tick, the velocity falling by the
            // friction at every tick until it is at rest; each firing steps
            // by the whole ticks the time holds.
            const double k = 1 - kFriction / 100, distance = plan.glideTo - y0;
            const double durationMs = 10 * std::ceil(std::log(kRestVelocity / (distance * (1 - k))) / std::log(k));
            QTimer tick;
            tick.setTimerType(Qt::PreciseTimer);
            bool going = true;
            const auto t0 = Clock::now();
            auto upToDate = t0;
            long long paintsAtMove = p.counter.paints;
            QObject::connect(&tick, &QTimer::timeout, [&] {
                const double t = msSince(t0);
                const double y = t >= durationMs ? distance : distance * (1 - std::pow(k, std::floor(t / 10)));
                QScrollBar* bar = p.view.verticalScrollBar();
                const int to = int(std::lround(y0 + y));
                if (to != bar->value()) {
                    paintsAtMove = p.counter.paints;
                    bar->setValue(to);
                } else if (p.counter.paints != paintsAtMove) {
                    upToDate = Clock::now();
                }
                if (t >= durationMs) going = false, tick.stop();
            });
            tick.start(10);
            const std::function<bool()> moving = [&] { return going; };
            loopFrames(p.counter, p.view.painted, t0, moving, run.frames, &upToDate);
            break;
        }
        case kPinch:
            for (int i = 0; i < plan.pinchFrames; ++i) {
                const long long before = p.counter.paints;
                const auto t0 = Clock::now();
                p.zoomAt(kPinchStep, kSlowPinchAt);
                paintNow(p.counter, before);
                run.frames.push_back(msSince(t0));
            }
            break;
    }
    run.calls = double(slow->calls - calls0);
    run.sharp = run.frames.empty() ? NAN : run.frames.back();
    return run;
}

void addSlowSide(SlowSide& side, const SlowRun& run) {
    side.median.push_back(quantile(run.frames, 0.5));
    side.p95.push_back(quantile(run.frames, 0.95));
    side.worst.push_back(quantile(run.frames, 1));
    side.over.push_back(
        double(std::count_if(run.frames.begin(), run.frames.end(), [](double f) { return f > kFrameBudgetMs; })));
    side.frames.push_back(double(run.frames.size()));
    side.sharp.push_back(run.sharp);
    side.calls.push_back(run.frames.empty() ? NAN : run.calls / double(run.frames.size()));
}

// One repetition of every group, number of boxes, mode and case, the
// control and the peer interleaved.
void slowHostFrames(int rep, bool quick, const std::vector<int>& counts, const std::string& onlyMode) {
    const SlowPlan& plan = quick ? kQuickSlowPlan : kSlowPlan;
    for (int g = 0; g < int(std::size(kSlowGroups)); ++g) {
        const SlowGroup& group = kSlowGroups[g];
        // The smoke run: the instant host, and the slowest on workers.
        if (quick && g != 0 && !group.workers) continue;
        for (int n : counts)
            for (int m = 0; m < int(std::size(kModes)); ++m) {
                const Driftpane::Mode mode = kModes[m];
                if (!onlyMode.empty() && onlyMode != modeName(mode)) continue;
                // Vector mode draws on the user-interface thread.
                if (group.workers && mode == Driftpane::Mode::Vector) continue;
                for (SlowCase kase : {kPan, kGlide, kPinch}) {
                    SlowRun cr, pr;
                    if ((rep + g + m + int(kase)) % 2 == 0) {
                        cr = slowControl(kase, mode, n, group, plan);
                        pr = slowPeer(kase, n, group, plan);
                    } else {
                        pr = slowPeer(kase, n, group, plan);
                        cr = slowControl(kase, mode, n, group, plan);
                    }
                    SlowRow& r = slowRows[{g, n, m, int(kase)}];
                    addSlowSide(r.control, cr);
                    addSlowSide(r.peer, pr);
                    r.medianRatio.push_back(r.control.median.back() / r.peer.median.back());
                    r.worstRatio.push_back(r.control.worst.back() / r.peer.worst.back());
                }
            }
    }
}

// ---- Screens: a display server of its own, and runs on every screen --------------------

extern "C" char** environ;

// A display server started for this run, stopped when the run ends.
class DisplayServer {
public:
    ~DisplayServer() { stop(); }
    // Starts `args` (output discarded) and waits until `ready` exists.
    bool start(const std::vector<std::string>& args, const std::string& ready) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        const int failed = posix_spawnp(&pid_, argv[0], &quiet, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&quiet);
        if (failed) {
            pid_ = -1;
            std::fprintf(stderr, "driftpane-vs-peer: cannot start %s\n", args[0].c_str());
            return false;
        }
        struct stat st;
        for (int i = 0; i < 200; ++i) {  // up to 10 s
            if (::stat(ready.c_str(), &st) == 0) return true;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) break;
            usleep(50000);
        }
        std::fprintf(stderr, "driftpane-vs-peer: %s did not come up\n", args[0].c_str());
        stop();
        return false;
    }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// An X server (Xvfb) on a display of its own; DISPLAY and the platform follow.
bool startXvfb(DisplayServer& server) {
    for (int n = 100 + getpid() % 300, tries = 0; tries < 50; ++n, ++tries) {
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        struct stat st;
        if (::stat(lock.c_str(), &st) == 0 || ::stat(socket.c_str(), &st) == 0) continue;
        if (!server.start({"Xvfb", ":" + std::to_string(n), "-screen", "0", "3000x2900x24", "-nolisten", "tcp"},
                          socket))
            return false;
        setenv("DISPLAY", (":" + std::to_string(n)).c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        return true;
    }
    return false;
}

// A headless Wayland compositor (weston); the runtime directory, the
// display and the platform follow.
bool startWeston(DisplayServer& server) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (!runtime || ::stat(runtime, &st) != 0) {
        static char dir[] = "/tmp/driftpane-bench-XXXXXX";
        if (!mkdtemp(dir)) return false;
        setenv("XDG_RUNTIME_DIR", dir, 1);
        runtime = dir;
    }
    const std::string socket = "driftpane-bench-" + std::to_string(getpid());
    if (!server.start({"weston", "--backend=headless-backend.so", "--socket=" + socket, "--width=3000", "--height=2900",
                       "--idle-time=0"},
                      std::string(runtime) + "/" + socket))
        return false;
    setenv("WAYLAND_DISPLAY", socket.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "wayland", 1);
    return true;
}

// Runs this program once per screen, each printing its own table.
int runScreens(const char* self, const std::vector<std::string>& passOn) {
    struct Screen {
        const char* server;  // "", "--xvfb" or "--weston"
        const char* scale;
    };
    const Screen screens[] = {{"", "1"},           {"", "1.25"},      {"", "1.5"},     {"", "2"},
                              {"--xvfb", "1"},     {"--xvfb", "1.5"}, {"--xvfb", "2"}, {"--weston", "1"},
                              {"--weston", "1.5"}, {"--weston", "2"}};
    int worst = 0;
    for (const Screen& s : screens) {
        std::vector<std::string> args{self, "--only=live,first,pinch", std::string("--scale=") + s.scale};
        if (*s.server) args.push_back(s.server);
        args.insert(args.end(), passOn.begin(), passOn.end());
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::fflush(stdout);
        pid_t pid = -1;
        if (posix_spawn(&pid, self, nullptr, nullptr, argv.data(), environ) != 0) return 1;
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) worst = 1;
    }
    return worst;
}

}  // namespace

int main(int argc, char** argv) {
    // Screens first: they decide the platform.
    std::vector<std::string> passOn;  // the arguments a run per screen takes along
    bool screens = false, xvfb = false, weston = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screens") == 0)
            screens = true;
        else if (std::strcmp(argv[i], "--xvfb") == 0)
            xvfb = true;
        else if (std::strcmp(argv[i], "--weston") == 0)
            weston = true;
        else if (std::strncmp(argv[i], "--scale=", 8) == 0)
            setenv("QT_SCALE_FACTOR", argv[i] + 8, 1);
        else if (std::strncmp(argv[i], "--only=", 7) != 0)
            passOn.push_back(argv[i]);
    }
    if (screens) return runScreens(argv[0], passOn);
    DisplayServer server;
    if (xvfb && !startXvfb(server)) return 1;
    if (weston && !startWeston(server)) return 1;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc >= 4 && std::strcmp(argv[1], "--memory-child") == 0) {
        QApplication app(argc, argv);
        return memoryChild(std::strcmp(argv[2], "peer") == 0, std::atof(argv[3]));
    }
    Settings s;
    std::string onlyMode;  // a single render mode: Raster, Vector or Hybrid
    std::string only;      // measures, comma-separated: live, offscreen, first, zoom, pinch, memory, motion, slow
    bool countGiven = false;  // --n: the only number of boxes, for the slow host too
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            s.quick = true;
            s.reps = 1;
            s.counts = {104};
            s.frames = 3;
        } else if (std::strncmp(argv[i], "--reps=", 7) == 0) {
            s.reps = std::max(1, std::atoi(argv[i] + 7));
        } else if (std::strncmp(argv[i], "--only=", 7) == 0) {
            only = argv[i] + 7;
        } else if (std::strcmp(argv[i], "--phases") == 0) {
            phases = true;
        } else if (std::strncmp(argv[i], "--mode=", 7) == 0) {
            onlyMode = argv[i] + 7;
        } else if (std::strncmp(argv[i], "--n=", 4) == 0) {
            s.counts = {std::atoi(argv[i] + 4)};
            countGiven = true;
        } else if (std::strcmp(argv[i], "--xvfb") == 0 || std::strcmp(argv[i], "--weston") == 0 ||
                   std::strncmp(argv[i], "--scale=", 8) == 0) {
            // Taken above.
        } else {
            std::fprintf(stderr,
                         "usage: %s [--quick] [--reps=R] [--n=N] [--mode=Raster|Vector|Hybrid] [--phases] "
                         "[--only=live,offscreen,first,zoom,pinch,memory,motion,slow] [--scale=F] [--xvfb | --weston | "
                         "--screens]\n",
                         argv[0]);
            return 2;
        }
    }
    QApplication app(argc, argv);
    const auto start = Clock::now();
    // --only takes a comma-separated list of measures.
    auto want = [&](const char* m) {
        if (only.empty()) return true;
        const std::string list = "," + only + ",";
        return list.find("," + std::string(m) + ",") != std::string::npos;
    };

    Control c;
    Peer p;
    c.show();
    p.show();
    p.view.move(0, kViewHeight + 40);

    for (int rep = 0; rep < s.reps; ++rep) {
        for (int n : s.counts) {
            c.build(n, Driftpane::Mode::Hybrid);
            p.build(n);
            for (Driftpane::Mode mode : kModes) {
                if (!onlyMode.empty() && onlyMode != modeName(mode)) continue;
                const bool controlFirst = (rep + int(mode)) % 2 == 0;
                c.pane.setRenderMode(mode);
                c.settle(kStartX, kStartY);
                if (want("live")) {
                    liveGlide(c, p, modeName(mode), n, controlFirst);
                    liveGlide(c, p, modeName(mode), n, controlFirst, 2);
                }
                if (want("offscreen")) offscreenFrames(c, p, modeName(mode), n, s.frames, controlFirst);
                if (want("zoom")) zoomChange(c, p, modeName(mode), n, controlFirst);
                if (want("pinch")) pinch(c, p, modeName(mode), n, controlFirst);
            }
        }
        if (want("first"))
            for (int n : s.counts)
                for (Driftpane::Mode mode : kModes)
                    if (onlyMode.empty() || onlyMode == modeName(mode)) firstGlide(mode, n, (rep + int(mode)) % 2 == 0);
    }

    if (want("motion")) {
        timeBasedMotion(c, s.quick ? 1 : 3);
    }

    if (want("slow")) {
        std::vector<int> counts(std::begin(kSlowCounts), std::end(kSlowCounts));
        if (countGiven || s.quick) counts = s.counts;
        for (int rep = 0; rep < s.reps; ++rep) slowHostFrames(rep, s.quick, counts, onlyMode);
    }

    if (want("memory")) {
        for (double zoom : {1.0, 0.5}) {
            if (s.quick && zoom != 1) continue;
            // Memory figures hardly vary between runs: one run each.
            {
                const MemoryFigures mc = runMemoryChild(argv[0], false, zoom);
                const MemoryFigures mp = runMemoryChild(argv[0], true, zoom);
                if (!mc.ok) {
                    std::fprintf(stderr, "memory child failed\n");
                    continue;
                }
                constexpr double MB = 1024.0 * 1024.0;
                char name[96];
                std::snprintf(name, sizeof name, "5. peak memory growth / buffers needed, 5000x5000 at zoom %g", zoom);
                Row& m = row(name, "Raster", "3001");
                m.unit = "MB";
                m.target = kMemoryTarget;
                m.targetText = "<= 1.2x needed";
                m.control.push_back((mc.peak - mc.base) / MB);
                m.peer.push_back(mc.needed / MB);
                m.ratio.push_back((mc.peak - mc.base) / mc.needed);
                std::snprintf(name, sizeof name, "5. buffers held by the control, zoom %g", zoom);
                Row& h = row(name, "Raster", "3001");
                h.unit = "MB";
                h.control.push_back(mc.held / MB);
                h.peer.push_back(mc.needed / MB);
                h.ratio.push_back(mc.held / mc.needed);
                if (mp.ok) {
                    std::snprintf(name, sizeof name, "5. peak memory growth vs peer, zoom %g", zoom);
                    Row& v = row(name, "Raster", "3001");
                    v.unit = "MB";
                    add(v, (mc.peak - mc.base) / MB, (mp.peak - mp.base) / MB);
                }
            }
        }
    }

    char header[256];
    std::snprintf(header, sizeof header,
                  "driftpane-vs-peer: platform %s, device pixel ratio %g, view %dx%d, content %dx%d, %d "
                  "repetition(s), %.0f s",
                  qPrintable(QGuiApplication::platformName()), c.pane.widget()->devicePixelRatioF(), kViewWidth,
                  kViewHeight, kContentWidth, kContentHeight, s.reps, msSince(start) / 1000);
    printTable(header);
    return 0;
}
