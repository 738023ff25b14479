#pragma once

// The sales tax a plug-in uses: a look-up of the host's sales taxes bound to
// a text attribute (the line's SalesTaxID, the settings' DefSalesTaxID).

#include <QFrame>

class IQLHostServices;
class TPersistentObject;
class TkvListLookup;
class QLabel;

class TSalesTaxFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TSalesTaxFrame(QWidget* aParent = nullptr);

    // Fills the look-up with the host's sales taxes and binds it.
    void InitializeFrame(IQLHostServices* aHostSvcs, TPersistentObject* aObject, const QString& aAttributeName);
    TkvListLookup* Lookup() const { return fLookup; }
    QLabel* Label() const { return fLabel; }

private:
    QLabel* fLabel;
    TkvListLookup* fLookup;
};
