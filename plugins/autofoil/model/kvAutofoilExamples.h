#pragma once

// The two example wraps the settings dialog prices at the shop's two market
// levels: a wagon 170 x 54 x 68 in wrapped on both sides, hood and rear
// without its windows, and a pickup 207 x 56 x 76 in wrapped on all five
// surfaces with window perf on its windows. The vehicle, materials, printer
// and ink are new members filled in place through the line's wrappers (never
// stored); the line keeps their IDs, so that they count as chosen.

class TkvpboAutofoilLineItem;

void PrepareAutofoilExample1(TkvpboAutofoilLineItem& aItem);
void PrepareAutofoilExample2(TkvpboAutofoilLineItem& aItem);
