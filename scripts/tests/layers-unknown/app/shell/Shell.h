#pragma once
// A header of the shell, above every library.
struct TShell
{
};
