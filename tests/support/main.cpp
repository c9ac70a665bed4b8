// Test entry point: a headless application (offscreen unless a platform is
// chosen) and timers on the virtual clock, so that tests fire them
// deterministically.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "host/timer.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    host::VirtualClock::Enable(true);
    return RUN_ALL_TESTS();
}
