// The main of every test binary: GoogleTest, with the engine clock fixed.
#include <gtest/gtest.h>

#include "engine/clock.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    eng::Clock::instance().reset();
    return RUN_ALL_TESTS();
}
