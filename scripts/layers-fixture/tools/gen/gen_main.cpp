/*
 * Gives a program that does nothing and exits with 0.
 */
#include "tools/gen/gen.h"
#include "core/core.h"

int main() { return 0; }
