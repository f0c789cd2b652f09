// A kernel trace analysis over the fake trace core: a test hands it cycles,
// it reads them from the top, and its items are compared as text.
#pragma once

#include "addins/rtos/kntrace/kernel_trace_analysis.h"
#include "tests/addins/rtos/kernel_trace_fakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel::rtos::test {

class KernelTraceReadingTest : public ::testing::Test {
protected:
    // The analysis bound to the fake core and to the host's hooks.
    void bind(const KernelTraceHost& host) {
        functions_ = fakeTraceCore().functions();
        analysis_.setCore(&functions_);
        analysis_.setHost(host);
    }

    int read(const std::vector<QelTraceRecord>& cycles) {
        fakeTraceCore().cycles = cycles;
        analysis_.ResetKernelTrace(nullptr);
        return analysis_.ReadKernelTrace(nullptr);
    }

    std::string items() const { return itemsText(analysis_.analysis().items()); }

    RtosCoreFunctions functions_;
    KernelTraceAnalysis analysis_;
};

}  // namespace qel::rtos::test
