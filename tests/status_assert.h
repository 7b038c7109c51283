#pragma once
// A step that answers host::Status (or host::Result) must succeed; its
// failure's reason is shown when it does not.

#include <gtest/gtest.h>

#include "host/value/status.h"

#define ASSERT_OK(expr)                                 \
    do {                                                \
        const auto& status_ = (expr);                   \
        ASSERT_TRUE(status_.ok()) << status_.message(); \
    } while (0)
#define EXPECT_OK(expr)                                 \
    do {                                                \
        const auto& status_ = (expr);                   \
        EXPECT_TRUE(status_.ok()) << status_.message(); \
    } while (0)
