// Fixture for logic tests that also run on the Cortex-M3 target.
#pragma once
#include <gtest/gtest.h>

#include "support/controls.h"

namespace qvtest {

class LogicTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_platform(); }
};

}  // namespace qvtest
