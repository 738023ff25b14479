#pragma once

// The Debug group's samples and probes: the program's message window in
// each type, with and without a caption, window sizes, the locale's format
// strings, the plug-in menus merged and taken apart again, the log switch
// and what the log is sent (child windows, the object cache).

class TMainForm;

void kvAddDebugSampleCommands(TMainForm* aMainForm);

// The sample with a bold caption; without the caption the rest of it.
inline constexpr const char* kvDebugCaptionSample =
    "[This is a caption]And this should|be a message||split over five lines|with a double space|between lines 2 "
    "and 3.";
