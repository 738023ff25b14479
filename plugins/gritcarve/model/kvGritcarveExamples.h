#pragma once

// The two example signs the settings dialog prices at the shop's two market
// levels: a 4 ft x 4 ft double-sided redwood sign with painted copy, and a
// 4 ft x 5 ft single-sided foam sign with leafed copy. Their materials are
// new members filled in place through the line's wrappers (never stored);
// the line keeps their IDs, so that they count as chosen.

class TkvpboGritcarveLineItem;

void PrepareGritcarveExample1(TkvpboGritcarveLineItem& aItem);
void PrepareGritcarveExample2(TkvpboGritcarveLineItem& aItem);
