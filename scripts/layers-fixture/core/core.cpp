/*
 * Implements coreRun by returning fsOpen's result, declared through core/core.h.
 */
#include "core/core.h"

#include <cstdio>

int coreRun() { return fsOpen(); }
