// Fixture for logic tests that also run on the Cortex-M3 target: only
// firmware code and the stand-ins, no simulated board in the test body.
#pragma once
#include <gtest/gtest.h>

namespace qvtest {

// Host: a freshly powered simulated MCU (peripheral calls need one).
// Target: nothing to do, the code runs on the core itself.
void reset_platform();

class LogicTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_platform(); }
};

}  // namespace qvtest
