// Every figure of the report and its context as one JSON document.
#pragma once

#include "figures.h"

#include <string>

std::string reportJson(const Report &report);
