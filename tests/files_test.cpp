// Files: the item reader, raw reads, letter-case lookup and their failures.
#include <gtest/gtest.h>

#include "platform/platform.h"

TEST(Files, Placeholder) { SUCCEED(); }
