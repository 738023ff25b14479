#pragma once

// The resident memory of the benchmark's own process, in MiB, and its peak
// since the last reset (Linux's /proc; 0 where it cannot be read).

double BenchResidentMiB();
// Starts a new peak at the memory resident now.
void BenchResetPeakResident();
double BenchPeakResidentMiB();
