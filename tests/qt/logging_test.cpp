// Messages go through Qt's logging category "driftpane", which an
// application can filter.
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QtGlobal>
#include <string>
#include <vector>

#include "host/errors.h"
#include "support/driftpane_probe.h"
#include "support/fake_services.h"

namespace {

// The category is copied into a string, so the record does not depend on the context after the
// handler returns.
struct Message {
    std::string category, text;
    QtMsgType type;
};
// A global, because the handler is a plain function pointer and cannot capture. It is null outside
// a test, so messages are then dropped.
std::vector<Message>* gMessages = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // A message without a category is stored with an empty one.
    if (gMessages) gMessages->push_back({context.category ? context.category : "", text.toStdString(), type});
}

class Logging : public ::testing::Test {
protected:
    void SetUp() override {
        gMessages = &messages;
        previous = qInstallMessageHandler(capture);
    }
    // Restores the previous handler and clears the filter rules, so the silencing rule does not
    // carry over into later tests.
    void TearDown() override {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        gMessages = nullptr;
    }
    std::vector<Message> messages;
    QtMessageHandler previous = nullptr;
};

}  // namespace

TEST_F(Logging, ReportsAndWarningsUseTheDriftpaneCategory) {
    // The newline in the report is expected to come out as a space.
    host::ReportException("paint", "nil object: scroll bounds\nsecond line");
    testsupport::ScopedFakeServices services;
    testsupport::DriftpaneProbe pane;
    pane.setZoom(-1);  // refused, with a warning
    ASSERT_EQ(messages.size(), 2u);
    for (const Message& m : messages) {
        EXPECT_EQ(m.category, "driftpane");
        EXPECT_EQ(m.type, QtWarningMsg);
    }
    EXPECT_EQ(messages[0].text, "paint: nil object: scroll bounds second line");
    EXPECT_EQ(messages[1].text.rfind("zoom -1 ignored", 0), 0u) << messages[1].text;
}

TEST_F(Logging, AnApplicationCanSilenceThem) {
    // Turning off warnings for the driftpane category silences both ReportException and Warn.
    QLoggingCategory::setFilterRules(QStringLiteral("driftpane.warning=false"));
    host::ReportException("paint", "something");
    host::Warn("driftpane: %s\n", "something else");
    EXPECT_TRUE(messages.empty());
}
