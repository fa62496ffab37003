#include "core/core.h"
#include "base/win/win.h"

#include <gtest/gtest.h>
