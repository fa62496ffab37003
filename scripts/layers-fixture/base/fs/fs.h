/*
 * Declares fsOpen, whose result coreRun in core/core.cpp passes on.
 */
#pragma once
int fsOpen();
