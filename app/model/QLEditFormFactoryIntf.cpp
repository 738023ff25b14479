#include "QLEditFormFactoryIntf.h"

TkvIntfPtr<IQLEditFormFactory> EditFormFactory;
