#pragma once

// The desktop for the panel's tests and review sheet: records what the tabs
// ask of it and does none of it.

#include "panel/DesktopActions.h"

#include <string>
#include <vector>

namespace kestrovan::testing {

class FakeDesktopActions final : public DesktopActions {
public:
    bool hasLocationSettings = true;
    std::vector<std::string> calls;

    void quit() override { calls.push_back("quit"); }
    void openWebPage(const std::string& address) override { calls.push_back("open " + address); }
    bool canOpenLocationSettings() const override { return hasLocationSettings; }
    void openLocationSettings() override { calls.push_back("location settings"); }
};

}  // namespace kestrovan::testing
