/*
 * Declares coreRun and brings in fsOpen's declaration for its includers.
 */
#pragma once
#include "base/fs/fs.h"
int coreRun();
