// Time to quit after many controls were opened and closed while the
// desktop's preference programs hang.
//
//   build/bench/quit_bench [runs]     (default 5 runs)
//
// Each run starts this program as a child with programs named defaults,
// gsettings, kreadconfig6 and kreadconfig5 first on its PATH, each sleeping
// 5 s before it answers. The child opens 200 controls one after another,
// closing and deleting each earlier one while the next opens (the last stays
// open, its preferences still being read), then quits from its event loop.
// The time from the child's "quitting" line to its end is the quit time;
// goal: under 1 s.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "driftpane/driftpane.h"

namespace {

constexpr int kControls = 200;       // controls opened and closed
constexpr qint64 kHangGuardMs = 60000;  // a child that takes longer is killed, ms
constexpr qint64 kGoalMs = 1000;     // quit time goal, ms

int child(int argc, char** argv) {
    QApplication app(argc, argv);
    std::vector<std::unique_ptr<Driftpane>> panes;
    for (int i = 0; i < kControls; ++i) {
        panes.push_back(std::make_unique<Driftpane>());
        panes.back()->OpenControl();
        QCoreApplication::processEvents();
        if (panes.size() > 1) {
            panes.front()->CloseControl();
            panes.erase(panes.begin());
        }
    }
    QTimer::singleShot(0, &app, [&app] {
        std::puts("quitting");
        std::fflush(stdout);
        app.quit();
    });
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && QByteArray(argv[1]) == "--child") return child(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) return 2;
    for (const char* program : {"defaults", "gsettings", "kreadconfig6", "kreadconfig5"}) {
        QFile script(dir.filePath(program));
        if (!script.open(QIODevice::WriteOnly)) return 2;
        script.write("#!/bin/sh\nsleep 5\necho Always\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", dir.path() + ":" + env.value("PATH"));
    if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");

    std::printf("quit after %d controls opened and closed, preference programs sleeping 5 s\n", kControls);
    std::vector<qint64> times;
    for (int run = 0; run < runs; ++run) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer total;
        total.start();
        p.start(QCoreApplication::applicationFilePath(), {"--child"});
        if (!p.waitForStarted(10000)) return 2;
        QElapsedTimer quit;
        while (!quit.isValid() && total.elapsed() < kHangGuardMs) {
            if (p.canReadLine()) {
                if (p.readLine().trimmed() == "quitting") quit.start();
            } else if (!p.waitForReadyRead(int(kHangGuardMs - total.elapsed())) && p.state() == QProcess::NotRunning) {
                break;
            }
        }
        if (!quit.isValid()) {
            std::printf("run %d: the child ended without quitting (exit code %d)\n", run + 1, p.exitCode());
            return 1;
        }
        const bool ended = p.waitForFinished(int(std::max<qint64>(1, kHangGuardMs - total.elapsed())));
        const qint64 ms = quit.elapsed();
        if (!ended) {
            p.kill();
            p.waitForFinished();
            std::printf("run %d: still running %lld ms after quitting: killed\n", run + 1, static_cast<long long>(ms));
            return 1;
        }
        std::printf("run %d: quit %lld ms (whole run %lld ms)\n", run + 1, static_cast<long long>(ms),
                    static_cast<long long>(total.elapsed()));
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    const qint64 median = times[times.size() / 2];
    std::printf("quit time: median %lld ms, worst %lld ms (goal under %lld ms): %s\n", static_cast<long long>(median),
                static_cast<long long>(times.back()), static_cast<long long>(kGoalMs),
                times.back() < kGoalMs ? "goal met" : "goal MISSED");
    return 0;
}
