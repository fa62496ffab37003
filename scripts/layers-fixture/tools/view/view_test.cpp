#include "tools/gen/gen.h"
