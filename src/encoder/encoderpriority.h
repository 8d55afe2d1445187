#pragma once

// The encoder runs as a child process whose priority follows `encoderPriority` (0 lowest ..
// 4 highest) through its nice value: 0 gives 19, 1 gives 10, 2 gives 0, 3 and 4 give -5 and
// -10 when `belowZeroAllowed`, else 0. An unknown priority gives 0.
int EncoderNiceValue(int encoderPriority, bool belowZeroAllowed);

// Whether this process may give a child the nice value `nice` (root, or RLIMIT_NICE permits it).
bool NiceValueAllowed(int nice);

// EncoderNiceValue with the permission of this process. Whoever applies it should still fall
// back to 0 when the system refuses the value (a missing capability in a container).
int EncoderNiceValueForThisProcess(int encoderPriority);
