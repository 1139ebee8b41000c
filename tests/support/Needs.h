#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <gtest/gtest.h>

namespace TestSupport {

// Whether this run lets no test off for what the machine or the user lacks: .ci/run sets
// KESTRUNE_NO_SKIP=1, and there a test that cannot have what it needs fails instead of
// skipping, so that CI never skips one silently.
inline bool skipsRefused()
{
    return qEnvironmentVariableIntValue("KESTRUNE_NO_SKIP") == 1;
}

} // namespace TestSupport

// For a test that needs what a plain user or a plain machine may lack (root's powers,
// namespaces, a display): `missing` says what this machine lacks for it, or is empty when
// it has everything. When it is not empty the test ends here, skipped with that text, or
// failed with it under KESTRUNE_NO_SKIP=1. Use it in the test's body or its fixture's
// SetUp().
#define KESTRUNE_NEEDS(missing)                                                                              \
    do {                                                                                                     \
        const QString kestruneMissing_ = (missing);                                                          \
        if (kestruneMissing_.isEmpty())                                                                      \
            break;                                                                                           \
        if (TestSupport::skipsRefused())                                                                     \
            FAIL() << kestruneMissing_.toStdString() << " (KESTRUNE_NO_SKIP=1: no test skips here)";         \
        else                                                                                                 \
            GTEST_SKIP() << kestruneMissing_.toStdString();                                                  \
    } while (false)
