#pragma once
// A live world (current for the test) with the test types registered and a temp folder.
#include <gtest/gtest.h>

#include <memory>

#include "SerialTestTypes.h"
#include "platform/scene/World.h"
#include "platform/time/Clock.h"

namespace tessary::testing {

class SerialTest : public ::testing::Test {
protected:
    SerialTest() { RegisterSerialTestTypes(); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    World world{clock};
    World::Scope scope{world};
    TempDir temp;
};

}  // namespace tessary::testing
