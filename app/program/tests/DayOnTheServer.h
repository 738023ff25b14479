#pragma once

// What a day on a throwaway quillary-server needs besides the day's steps:
// the station set up as the shop's administrator sets it up, and the second
// station's lists read from its lines.

#include <QString>

#include <functional>

class QProcess;
class QWidget;
class TTestServer;

namespace QuillaryDay {

// The server's database and role written into this computer's settings,
// no broadcast (no other server on the network answers), and nothing of
// the server's secret or certificate known yet: the access window that
// the first connection opens is answered with the two lines the server
// printed; aSnap sees it filled in; aJoined is set once it is answered.
void PrepareTheStation(const TTestServer& aServer, std::function<void(QWidget*)> aSnap, bool* aJoined);

// Whether the station's open list shows aRow ("Number Customer") before
// the time is up.
bool OpenListShows(QProcess& aStation, const QString& aRow);

} // namespace QuillaryDay
