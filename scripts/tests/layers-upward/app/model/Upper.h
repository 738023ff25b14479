#pragma once
// A header of the application's model, above the window layer.
struct TUpper
{
};
