#pragma once

// What a report text is held to: the text document the engine once made
// for every text. A plain text is set in lines of its own now; its
// measure (height and line bottoms, which place bands and pages) and its
// lines (what is painted and read back, and where) must be the very ones
// a document of the same text, font, alignment, wrapping and width gives.

struct TkvReportElement;

// A test failure, naming the text, where the element's measure or its
// lines differ from its document's. A rich text is its own document and
// is not looked at.
void ExpectLaidOutAsItsDocument(const TkvReportElement& aElement);
