// The scroll-bar preference: read away from the UI thread, the latest
// answer applied when it comes, read again on a theme or style change; the
// command runner ends hung programs with their children and reads a
// bounded amount of output.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QWidget>
#include <QDeadlineTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "host/services.h"
#include "support/driftpane_probe.h"
#include "support/fake_services.h"

using namespace std::chrono_literals;
using testsupport::DriftpaneProbe;
using testsupport::FakeServices;

namespace {

// Fake services whose background work waits until the test runs it.
class DeferredServices : public FakeServices {
public:
    std::vector<std::pair<std::function<void()>, std::function<void()>>> jobs;
    void RunInBackground(const host::Canvas&, std::function<void()> work, std::function<void()> done) override {
        jobs.emplace_back(std::move(work), std::move(done));
    }
    void finish(std::size_t i) {
        jobs.at(i).first();
        jobs.at(i).second();
    }
};

class Preference : public ::testing::Test {
protected:
    void SetUp() override { host::SetServices(services); }
    void TearDown() override { host::SetServices(nullptr); }
    std::shared_ptr<DeferredServices> services = std::make_shared<DeferredServices>();
};

bool processGone(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close > 0 && text.size() > close + 2 && text[close + 2] == 'Z';
}

}  // namespace

TEST_F(Preference, OpeningDoesNotWaitForTheAnswerAndTheAnswerAppliesWhenItComes) {
    services->commandOutput["defaults"] = "Always\n";
    DriftpaneProbe pane;
    pane.setSize(200, 100);
    pane.setScrollingLayerSize(std::make_shared<host::Size>(1000, 1000));
    int opened = 0;
    pane.events.Open = [&] { ++opened; };
    pane.OpenControl();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(services->commandsRun.empty());  // nothing ran on the UI thread
    EXPECT_TRUE(pane.ScrollV->Autohide);          // the scrollers fade meanwhile
    ASSERT_EQ(services->jobs.size(), 1u);
    services->finish(0);
    EXPECT_FALSE(pane.HideScrollers);
    EXPECT_FALSE(pane.ScrollH->Autohide);
    EXPECT_FALSE(pane.ScrollV->Autohide);
    EXPECT_GT(pane.ScrollV->Opacity(), 0);  // shown at once
}

TEST_F(Preference, AThemeOrStyleChangeReadsItAgainAndOnlyTheLatestAnswerApplies) {
    DriftpaneProbe pane;
    pane.OpenControl();
    services->finish(0);
    EXPECT_TRUE(pane.HideScrollers);

    services->commandOutput["defaults"] = "Always";
    QEvent theme(QEvent::ThemeChange);
    QApplication::sendEvent(pane.widget(), &theme);
    QEvent style(QEvent::StyleChange);
    QApplication::sendEvent(pane.widget(), &style);
    ASSERT_GE(services->jobs.size(), 3u);  // one read or more for each
    services->finish(services->jobs.size() - 1);
    EXPECT_FALSE(pane.HideScrollers);
    // An older read that answers late changes nothing.
    services->commandOutput["defaults"] = "Automatic";
    services->finish(1);
    EXPECT_FALSE(pane.HideScrollers);
}

// The work runs on a thread of its own pool: while it blocks, Qt's global
// pool, over which the raster engine shares out large fills, stays free.
TEST_F(Preference, TheFrameworksBackgroundAnswerComesThroughTheEventLoopWhileTheWidgetLives) {
    auto qt = host::QtServices();
    DriftpaneProbe pane;
    for (bool deleteWidget : {false, true}) {
        SCOPED_TRACE(deleteWidget ? "widget deleted" : "widget alive");
        DriftpaneProbe other;
        std::atomic<bool> started{false}, release{false}, worked{false};
        bool answered = false;
        qt->RunInBackground(
            other,
            [&] {
                started = true;
                while (!release) QThread::yieldCurrentThread();
                worked = true;
            },
            [&] { answered = true; });
        QDeadlineTimer limit(5000);
        while (!started && !limit.hasExpired()) QThread::yieldCurrentThread();
        ASSERT_TRUE(started);
        EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
        if (deleteWidget) delete other.widget();
        release = true;
        host::WaitForBackgroundWork();
        EXPECT_TRUE(worked);
        EXPECT_FALSE(answered);  // never on the spot
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(answered, !deleteWidget);
    }
}

TEST(CommandRunner, AHungCommandIsEndedWithTheProcessesItStarted) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pidFile = dir.filePath("child.pid");
    auto qt = host::QtServices();
    const std::string out = qt->RunCommand(
        "sh", {"-c", "sleep 60 & echo $! > '" + pidFile.toStdString() + "'; echo started; wait"}, 300ms);
    EXPECT_EQ(out, "");  // no answer within the limit
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 child = file.readAll().trimmed().toLongLong();
    ASSERT_GT(child, 0);
    // SIGKILL has been sent to the whole group; the child is gone (or a
    // zombie) as soon as the kernel has delivered it.
    QDeadlineTimer limit(5000);
    while (!processGone(child) && !limit.hasExpired()) QThread::yieldCurrentThread();
    EXPECT_TRUE(processGone(child));
}

TEST(CommandRunner, OnlyAProgramThatEndsByItselfAnswersAndOnlyItsStandardOutputCounts) {
    auto qt = host::QtServices();
    struct Case {
        const char* script;
        std::string answer;
    } cases[] = {
        {"echo out; echo err >&2", "out\n"},
        {"echo partial; exit 3", "partial\n"},  // an exit code is still an answer
        {"echo partial; kill -9 $$", ""},         // ended by a signal: no answer
        {"read line; echo \"[$line]\"", "[]\n"},  // nothing to read on its input
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(qt->RunCommand("sh", {"-c", c.script}, 2000ms), c.answer);
    }
}

TEST(CommandRunner, EndlessOutputIsReadOnlyUpToTheLimit) {
    auto qt = host::QtServices();
    const std::string out = qt->RunCommand("yes", {"Always"}, 2000ms);
    ASSERT_EQ(out.size(), host::Services::kMaxCommandOutput);
    EXPECT_EQ(out.rfind("Always\nAlways\n", 0), 0u);
    // Ordinary output arrives whole.
    EXPECT_EQ(qt->RunCommand("echo", {"Automatic"}, 2000ms), "Automatic\n");
}
