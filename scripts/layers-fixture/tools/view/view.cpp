#include "mid/mid.h"
