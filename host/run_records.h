// The records that end a run's response: the completion record with the four counters, and
// the error record of whatever value reached one of main's catch points, with its journal line.
#pragma once
#include "engine/value_cells.h"

// "C" and the four counters as CountedNumbers.
void write_completion_record();

enum class CatchPoint { BEFORE_ENTRY_CALL, ENTRY_CALL };
// Writes the S record of the value and appends its journal line. A field that does not fit
// its buffer raises 1585, which is reported in its place.
void report_caught_value(ValueHandle value, CatchPoint where);
