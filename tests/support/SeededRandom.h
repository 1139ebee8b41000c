#pragma once

#include <QtCore/QRandomGenerator>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace TestSupport {

// The generator a test draws its random input from: a fixed seed, so that every run draws
// the same input and a failure repeats as it was seen. The seed is printed with the test's
// output and kept as the test's "seed" property in its report.
inline QRandomGenerator seededRandom(quint32 seed)
{
    std::printf("random input drawn from the seed %u\n", seed);
    std::fflush(stdout);
    ::testing::Test::RecordProperty("seed", std::to_string(seed));
    return QRandomGenerator(seed);
}

} // namespace TestSupport
