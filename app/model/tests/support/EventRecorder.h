/*
 * Keeps a copy of every event its observer receives, so that a test can run some code and then
 * count the events or read them in order.
 */
#pragma once

// Records the events sent while it lives.

#include "kvEvents.h"

#include <QString>

#include <vector>

struct TRecordedEvent
{
    quint16 Code;
    QString ClassName;
    QString ID;
    qint32 IntegerData;
    QString Text;
};

class TEventRecorder
{
public:
    TEventRecorder()
        : fObserver([this](const TkvEvent& e) {
            Events.push_back({e.Code(), e.InstantObjectInfo().InstantClassName, e.InstantObjectInfo().InstantID,
                              e.IntegerData(), e.StringData()});
        })
    {
    }
    std::vector<quint16> Codes() const
    {
        std::vector<quint16> codes;
        for (const auto& e : Events)
            codes.push_back(e.Code);
        return codes;
    }
    int Count(quint16 aCode) const
    {
        int n = 0;
        for (const auto& e : Events)
            n += e.Code == aCode;
        return n;
    }
    std::vector<TRecordedEvent> Events;

private:
    // Declared after Events, so it is built last and destroyed first; the callback cannot run on a
    // list that is already gone.
    TkvEventObserver fObserver;
};
