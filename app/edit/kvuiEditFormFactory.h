#pragma once

// The edit-form factory: the registrations of editor classes by object
// class, and the one way any part of the program opens an object's editor
// (see QLEditFormFactoryIntf.h). kvuiEditFormFactoryInitialize makes the
// factory and publishes it in EditFormFactory; editors register themselves
// with kvRegisterEditForm.

#include "QLEditFormFactoryIntf.h"

#include <QString>

#include <vector>

class TBasicEditForm;
class TQLboObject;

class TEditFormFactory : public TkvInterfacedObject<IQLEditFormFactory>
{
public:
    qint32 EditItem(TQLboObject* AObject, bool AModelessForm) override;
    void RegisterEditFormClass(const TQLEditFormClass& AFormClass, const QString& AObjectClass) override;

    // Whether an open editor shows this very object.
    bool ItemIsBeingEdited(TQLboObject* AObject) const;
    // The editor class registered for the object's exact class; null when none.
    const TQLEditFormClass* GetEditFormClass(TQLboObject* AObject) const;
    // A new editor for the object: the last registration for its class or a
    // class above it, else the generic list-member editor for a list member.
    // An assertion fails for any other object.
    TBasicEditForm* CreateEditForm(TQLboObject* AObject) const;
    // The open editor of exactly the registered class that shows the object.
    TBasicEditForm* FindOpenEditForm(TQLboObject* AObject) const;

private:
    struct TEditFormFactoryMap
    {
        TQLEditFormClass FormClass;
        QString ObjectClass;
    };
    std::vector<TEditFormFactoryMap> FMapList;
};

// Registers the editor class TForm (made with its default constructor) for
// the model class aObjectClass.
template <class TForm>
void kvRegisterEditForm(const QString& aObjectClass)
{
    if (EditFormFactory)
        EditFormFactory->RegisterEditFormClass({&TForm::staticMetaObject, [] { return new TForm; }}, aObjectClass);
}

void kvuiEditFormFactoryInitialize();
void kvuiEditFormFactoryFinalize();
