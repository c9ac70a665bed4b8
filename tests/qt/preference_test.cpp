// The desktop's preferences: read once for every control of the process,
// away from the UI thread, and again on a theme or style change; a read
// nobody waits for is cancelled with its command, a command that gives no
// answer keeps the last one, and quitting never waits for a read. The
// command runner ends hung programs with their children and reads a
// bounded amount of output.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <QDeadlineTimer>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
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
    std::vector<std::shared_ptr<host::BackgroundJob>> jobs;
    void StartBackgroundJob(std::shared_ptr<host::BackgroundJob> job) override { jobs.push_back(std::move(job)); }
    void finish(std::size_t i) {
        jobs.at(i)->Work();
        jobs.at(i)->Done();
    }
    std::size_t runs(const std::string& program) const {
        std::size_t n = 0;
        for (const auto& call : commandsRun) n += call.at(0) == program;
        return n;
    }
};

class Preference : public ::testing::Test {
protected:
    void SetUp() override { host::SetServices(services); }
    void TearDown() override {
        host::SetServices(nullptr);
        services->jobs.clear();  // a job holds the services it runs on
    }
    std::shared_ptr<DeferredServices> services = std::make_shared<DeferredServices>();
};

bool processGone(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close > 0 && text.size() > close + 2 && text[close + 2] == 'Z';
}

void sendAppearanceChange(Driftpane& pane) {
    QEvent theme(QEvent::ThemeChange);
    QApplication::sendEvent(pane.widget(), &theme);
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

TEST_F(Preference, ManyControlsShareOneReadAndALaterControlGetsTheAnswerAtOnce) {
    services->commandOutput = {{"defaults", ""}, {"gsettings", "false\n"}};
    std::vector<std::unique_ptr<DriftpaneProbe>> panes;
    for (int i = 0; i < 200; ++i) {
        panes.push_back(std::make_unique<DriftpaneProbe>());
        panes.back()->OpenControl();
    }
    ASSERT_EQ(services->jobs.size(), 1u);
    services->finish(0);
    // gsettings answers two questions (overlay scrolling, animations).
    for (const auto& [program, runs] : std::vector<std::pair<std::string, std::size_t>>{
             {"defaults", 1}, {"gsettings", 2}, {"kreadconfig6", 0}, {"kreadconfig5", 0}}) {
        SCOPED_TRACE(program);
        EXPECT_EQ(services->runs(program), runs);
    }
    for (const auto& pane : panes) {
        ASSERT_FALSE(pane->HideScrollers);
        ASSERT_TRUE(pane->ReducedMotion());
    }
    const auto before = services->commandsRun.size();
    DriftpaneProbe later;
    later.OpenControl();
    EXPECT_EQ(services->jobs.size(), 1u);
    EXPECT_EQ(services->commandsRun.size(), before);
    EXPECT_FALSE(later.HideScrollers);
    EXPECT_TRUE(later.ReducedMotion());
}

TEST_F(Preference, AReadNobodyWaitsForIsCancelledAndNoAnswerReachesAnEndedControl) {
    struct Case {
        const char* name;
        std::function<void(DriftpaneProbe&)> end;
    };
    const Case cases[] = {
        {"deleted", [](DriftpaneProbe&) {}},  // the unique_ptr below is reset
        {"closed", [](DriftpaneProbe& p) { p.CloseControl(); }},
        {"widget deleted", [](DriftpaneProbe& p) { delete p.widget(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::SetServices(services = std::make_shared<DeferredServices>());
        services->commandOutput["defaults"] = "Always";
        auto first = std::make_unique<DriftpaneProbe>();
        auto second = std::make_unique<DriftpaneProbe>();
        first->OpenControl();
        second->OpenControl();
        ASSERT_EQ(services->jobs.size(), 1u);
        const auto read = services->jobs[0];
        // One control still waits: the read goes on, and only it hears.
        c.end(*first);
        if (std::string(c.name) == "deleted") first.reset();
        EXPECT_FALSE(read->Cancelled());
        if (first) first->HideScrollers = true;
        services->finish(0);
        const std::size_t commands = services->commandsRun.size();
        EXPECT_FALSE(second->HideScrollers);
        if (first) {
            EXPECT_TRUE(first->HideScrollers);
        }
        // A new read that the last control stops waiting for ends at once.
        sendAppearanceChange(*second);
        ASSERT_EQ(services->jobs.size(), 2u);
        c.end(*second);
        if (std::string(c.name) == "deleted") second.reset();
        EXPECT_TRUE(services->jobs[1]->Cancelled());
        services->finish(1);
        EXPECT_EQ(services->commandsRun.size(), commands);  // the cancelled read runs none
    }
}

// A listener may let go of other followers (a host deleting a control from
// an event): they hear nothing more, and the read they shared goes on only
// while someone follows.
TEST_F(Preference, AFollowerLetGoDuringAnAnswerHearsNothing) {
    auto reader = [](host::Services&) { return host::DesktopReading{true, false}; };
    std::vector<int> heard(3, 0);
    std::vector<std::shared_ptr<host::DesktopPreferences::Follower>> followers(3);
    for (int i = 0; i < 3; ++i) {
        followers[i] = host::DesktopPreferences::Follow(reader, [&, i](const host::DesktopAnswers& a) {
            EXPECT_TRUE(a.scrollbarsAlwaysShown);
            ++heard[i];
            if (i == 0) followers[1].reset();
        });
    }
    ASSERT_EQ(services->jobs.size(), 1u);
    services->finish(0);
    EXPECT_EQ(heard, (std::vector<int>{1, 0, 1}));
    // A new read, let go by everyone before it answers.
    host::DesktopPreferences::Changed();
    ASSERT_EQ(services->jobs.size(), 2u);
    followers.clear();
    EXPECT_TRUE(services->jobs[1]->Cancelled());
    services->finish(1);
    EXPECT_EQ(heard, (std::vector<int>{1, 0, 1}));
}

TEST_F(Preference, AThemeOrStyleChangeReadsAgainOnceForAllControls) {
    DriftpaneProbe one, two, three;
    for (auto* p : {&one, &two, &three}) p->OpenControl();
    ASSERT_EQ(services->jobs.size(), 1u);
    services->finish(0);
    EXPECT_TRUE(one.HideScrollers);

    // The desktop tells every control; one read follows, not yet begun.
    services->commandOutput["defaults"] = "Always";
    for (auto* p : {&one, &two, &three}) sendAppearanceChange(*p);
    QEvent style(QEvent::StyleChange);
    QApplication::sendEvent(one.widget(), &style);
    ASSERT_EQ(services->jobs.size(), 2u);
    services->finish(1);
    for (auto* p : {&one, &two, &three}) EXPECT_FALSE(p->HideScrollers);

    // A change while a read is under way: that read may have seen the old
    // settings, so another follows its answer.
    sendAppearanceChange(two);
    ASSERT_EQ(services->jobs.size(), 3u);
    services->jobs[2]->Work();
    services->commandOutput["defaults"] = "Automatic";
    sendAppearanceChange(three);
    EXPECT_EQ(services->jobs.size(), 3u);
    services->jobs[2]->Done();
    EXPECT_FALSE(one.HideScrollers);  // the older answer applies meanwhile
    ASSERT_EQ(services->jobs.size(), 4u);
    services->finish(3);
    for (auto* p : {&one, &two, &three}) EXPECT_TRUE(p->HideScrollers);
}

TEST_F(Preference, ACommandThatGivesNoAnswerKeepsTheLastAnswer) {
    struct Case {
        const char* silent;    // the program that times out
        bool alwaysShown;      // after the second read
        bool reducedMotion;    // after the second read
    };
    // The first read: always shown, reduced motion (KDE). The second read's
    // answers would be the opposite.
    for (const Case c : {Case{"defaults", true, false}, Case{"gsettings", false, true},
                         Case{"kreadconfig6", false, true}, Case{"", false, false}}) {
        SCOPED_TRACE(c.silent);
        host::SetServices(services = std::make_shared<DeferredServices>());
        services->commandOutput = {{"defaults", "Always"}, {"kreadconfig6", "0"}};
        DriftpaneProbe pane;
        pane.OpenControl();
        services->finish(0);
        ASSERT_FALSE(pane.HideScrollers);
        ASSERT_TRUE(pane.ReducedMotion());

        services->commandOutput = {{"defaults", "Automatic"}, {"kreadconfig6", "1"}};
        services->timingOut = {c.silent};
        sendAppearanceChange(pane);
        services->finish(1);
        EXPECT_EQ(!pane.HideScrollers, c.alwaysShown);
        EXPECT_EQ(pane.ReducedMotion(), c.reducedMotion);
    }
}

// The framework's runner: a command of a cancelled job ends at once.
TEST(BackgroundJob, CancellingEndsTheCommandItRuns) {
    auto qt = host::QtServices();
    std::optional<std::string> answer = "unset";
    std::atomic<bool> answered{false};
    auto job = std::make_shared<host::BackgroundJob>(
        [&] { answer = qt->TryCommand("sleep", {"30"}, 60s); }, [&] { answered = true; });
    qt->StartBackgroundJob(job);
    QDeadlineTimer started(5000);
    while (!job->Started() && !started.hasExpired()) QThread::yieldCurrentThread();
    QThread::msleep(100);  // the command runs
    QElapsedTimer clock;
    clock.start();
    job->Cancel();
    host::WaitForBackgroundWork();
    EXPECT_LT(clock.elapsed(), 5000);  // a hang guard; far less in practice
    EXPECT_EQ(answer, std::nullopt);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(answered);
}

// Fake desktop programs in a folder of their own: each sleeps, then answers.
class SlowDesktop : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void write(const char* program, const char* seconds, const char* answer) {
        QFile script(dir.filePath(program));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nsleep %1\necho %2\n").arg(seconds, answer).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString path() const { return dir.path() + ":" + qEnvironmentVariable("PATH"); }
    QTemporaryDir dir;
};

// On a busy desktop a program may take more than a second to answer; its
// answer still counts.
TEST_F(SlowDesktop, AnAnswerThatTakesMoreThanASecondApplies) {
    write("defaults", "1.5", "Always");
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", path().toUtf8());
    host::SetServices(nullptr);
    {
        DriftpaneProbe pane;
        pane.OpenControl();
        QDeadlineTimer limit(8000);  // a hang guard
        while (pane.ScrollV->Autohide && !limit.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        }
        EXPECT_FALSE(pane.ScrollV->Autohide);
    }
    qputenv("PATH", oldPath);
    host::SetServices(nullptr);  // forgets this answer
}

// Quitting after many controls were opened and closed while the desktop's
// programs hang: a child process (this program, running the disabled test
// below) does it with programs on its PATH that sleep, and must end.
TEST_F(SlowDesktop, QuittingDoesNotWaitForSlowPreferenceCommands) {
    for (const char* program : {"defaults", "gsettings", "kreadconfig6", "kreadconfig5"}) write(program, "5", "Always");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=SlowDesktop.DISABLED_OpenAndCloseManyControlsThenQuit"});
    ASSERT_TRUE(child.waitForStarted(5000));
    const bool ended = child.waitForFinished(20000);  // a hang guard only
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the application did not end";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
}

TEST_F(SlowDesktop, DISABLED_OpenAndCloseManyControlsThenQuit) {
    host::SetServices(nullptr);
    // Each control waits for the read while the next ones open; the last
    // one is still waiting when the application quits.
    std::vector<std::unique_ptr<DriftpaneProbe>> panes;
    for (int i = 0; i < 200; ++i) {
        panes.push_back(std::make_unique<DriftpaneProbe>());
        panes.back()->OpenControl();
        QCoreApplication::processEvents();
        if (panes.size() > 1 && i % 2) panes.erase(panes.begin());
    }
    while (panes.size() > 1) panes.erase(panes.begin());
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    panes.clear();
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
