#pragma once

// Opens web links in the user's browser, asking first unless the user has
// turned the question off. Only http and https addresses are opened.

#include "kvInterface.h"

#include <QString>

#include <functional>

class QUrl;

class IWebGateway : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{4F99C395-3DB3-4313-9475-52EF8C6A9736}")
    virtual bool GetWarnBeforeSurfing() = 0;
    virtual void SetWarnBeforeSurfing(bool aValue) = 0;
    // Returns whether the address was handed to the browser.
    virtual bool SurfTo(const QString& aURL) = 0;
};

class TWebGateway : public TkvInterfacedObject<IWebGateway>
{
public:
    // The question asked before a link opens.
    static const QString WarningText;

    // Asks the user; true to go on. The window layer installs the question
    // when it starts; tests install their own answer.
    using TConfirmFunction = std::function<bool(const QString& aQuestion)>;
    // Hands the address to the desktop; true when it was accepted.
    using TOpenFunction = std::function<bool(const QUrl& aUrl)>;

    // Reads "Warn Before Surfing" (default on) from the user's "Web" key.
    TWebGateway();

    bool GetWarnBeforeSurfing() override { return FWarnBeforeSurfing; }
    // Stores the flag and writes it back at once.
    void SetWarnBeforeSurfing(bool aValue) override;
    bool SurfTo(const QString& aURL) override;

    // Process-wide seams. Without a question a link that needs one is not
    // opened; without an opener the desktop's URL handler opens links.
    static void SetConfirmFunction(TConfirmFunction aFunction);
    static void SetOpenFunction(TOpenFunction aFunction);

private:
    bool FWarnBeforeSurfing = true;
};

// The global gateway: created by QuillbaseInitialize after the registry
// gateway, released by QuillbaseFinalize.
extern TkvIntfPtr<IWebGateway> WebGate;

void kvuiWebGatewayInitialize();
void kvuiWebGatewayFinalize();
