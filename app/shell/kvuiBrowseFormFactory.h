#pragma once

// Opens the browser of a named list: an open browser of that list is
// brought to the front (also when a modal one was asked for); otherwise a
// new one of the class registered for the list, or the general list
// browser, is shown modally or as a child window of the main window.

#include "kvObject.h"

#include <QString>

#include <functional>
#include <vector>

class TBasicBrowseListForm;

struct TkvBrowseFormFactoryMap
{
    std::function<TBasicBrowseListForm*()> FormClass;
    QString ListName;
};

class TkvBrowseFormFactory : public TkvObject
{
public:
    TkvBrowseFormFactory();
    ~TkvBrowseFormFactory() override;

    // The first registration of a list name wins.
    void RegisterBrowseFormClass(std::function<TBasicBrowseListForm*()> aFormClass, const QString& aListName);
    // How a browser of the list is made (case-sensitive); empty when none
    // is registered.
    std::function<TBasicBrowseListForm*()> FindFormClass(const QString& aListName) const;
    // Brings every open browser of the list to the front; whether there was
    // one.
    bool BringOpenBrowserToFront(const QString& aListName) const;
    // The modal result of a modal browser, else 0.
    int BrowseList(const QString& aListName, bool AModal);

private:
    std::vector<TkvBrowseFormFactoryMap> fMapList;
};

// Created by QuillaryShellInitialize with its registrations, freed by
// QuillaryShellFinalize.
extern TkvBrowseFormFactory* kvgBrowseFormFactory;
