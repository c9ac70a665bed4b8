/*
 * Stands in for the host services with values a test sets directly. The button state and pointer
 * come from public fields, and environment lookups read a map, returning an empty string for
 * unknown names. Each command is logged as program then arguments and answered from a per-program
 * map, and TryCommand returns nothing for programs listed in timingOut. ScopedFakeServices
 * installs one instance while it lives and clears the services to nullptr on destruction, so
 * nesting two would leave none installed after the inner one ends.
 */
#pragma once
// Services under the test's control: pointer, button state, command output.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/services.h"

namespace testsupport {

class FakeServices : public host::Services {
public:
    bool buttonDown = false;
    host::Point pointer;                               // window coordinates
    std::map<std::string, std::string> commandOutput;  // program -> output
    std::map<std::string, std::string> environment;
    std::vector<std::vector<std::string>> commandsRun;  // program then args
    std::set<std::string> timingOut;                    // programs that give no answer in time

    bool MouseButtonDown() override { return buttonDown; }
    host::Point PointerPosition(const host::Canvas&) override { return pointer; }
    // The timeout is ignored, and an unknown program answers with an empty string.
    std::string RunCommand(const std::string& program, const std::vector<std::string>& args,
                           std::chrono::milliseconds) override {
        std::vector<std::string> call{program};
        call.insert(call.end(), args.begin(), args.end());
        commandsRun.push_back(call);
        auto it = commandOutput.find(program);
        return it == commandOutput.end() ? std::string() : it->second;
    }
    std::optional<std::string> TryCommand(const std::string& program, const std::vector<std::string>& args,
                                          std::chrono::milliseconds timeout) override {
        // Programs not timing out go through RunCommand, which logs them once. Timing-out ones are
        // logged here and yield nullopt.
        if (!timingOut.count(program)) return RunCommand(program, args, timeout);
        std::vector<std::string> call{program};
        call.insert(call.end(), args.begin(), args.end());
        commandsRun.push_back(call);
        return std::nullopt;
    }
    std::string Environment(const std::string& name) override {
        auto it = environment.find(name);
        return it == environment.end() ? std::string() : it->second;
    }
};

// Installs fake services for the lifetime of the object.
class ScopedFakeServices {
public:
    ScopedFakeServices() : fake(std::make_shared<FakeServices>()) { host::SetServices(fake); }
    ~ScopedFakeServices() { host::SetServices(nullptr); }
    FakeServices* operator->() { return fake.get(); }
    std::shared_ptr<FakeServices> fake;
};

}  // namespace testsupport
