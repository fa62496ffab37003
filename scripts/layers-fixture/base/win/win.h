/*
 * Declares winBox; core/core_test.cpp includes this header, while core/core.h does not.
 */
#pragma once
int winBox();
