#include "kvServerModel.h"

#include "PersistentModel.h"

#include <memory>

const TPersistentModel* kvServerModel()
{
    static const std::unique_ptr<TPersistentModel> model = [] {
        auto m = std::make_unique<TPersistentModel>();
        m->LoadFromXML(QByteArray(kvServerModelXml), QStringLiteral("the stations' model"));
        return m;
    }();
    return model.get();
}
