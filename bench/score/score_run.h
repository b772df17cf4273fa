// A score run: the suite's workloads on one thread, then on the whole
// team, each repeated until its runs settle, and the record they tally to.
#pragma once

#include "score/score_record.h"

class Progress;

ScoreRecord runScore(bool quick, Progress *progress);
