#pragma once

// The line to an accounting company file: opened by an application that
// names itself, then one request document in and one response document out
// per call, then closed. The simulated company is one such line; a real
// accounting program would be reached through another.

#include <QByteArray>
#include <QString>

// The name the link gives itself when it opens a connection.
inline constexpr const char* qbApplicationName = "Quillary Software";

class IqbConnection
{
public:
    virtual ~IqbConnection();

    // Opens the line to the company file that is open in the accounting
    // program. Raises EqbError with the user's text when there is none.
    virtual void Open(const QString& aApplicationName) = 0;
    virtual bool IsOpen() const = 0;
    // One qbXML request document (UTF-8) in, its response document out.
    // Raises EqbError when the line is not open or the document cannot be
    // read; refusals of single requests come back as status codes.
    virtual QByteArray ProcessRequest(const QByteArray& aRequest) = 0;
    virtual void Close() = 0;
};
