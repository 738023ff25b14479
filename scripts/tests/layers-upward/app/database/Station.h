#pragma once
// A header of the station's database layer, which the server does not stand on.
struct TStation
{
};
