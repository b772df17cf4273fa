// The figures as readable tables on standard output.
#pragma once

#include "figures.h"

#include <cstdio>

void printContext(std::FILE *out, const Report &report);
void printReport(std::FILE *out, const Report &report);
