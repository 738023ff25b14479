#include "kvCoreModel.h"

#include "PersistentModel.h"

#include <QCryptographicHash>

TPersistentModel* kvgCoreModel = nullptr;

void BuildCoreModel()
{
    auto model = std::make_unique<TPersistentModel>();
    model->LoadFromXML(TPersistentModel::Live()->ToXML());
    delete kvgCoreModel;
    kvgCoreModel = model.release();
}

TPersistentModel* kvCoreModelOrLive()
{
    return kvgCoreModel ? kvgCoreModel : TPersistentModel::Live();
}

QString kvDigestToDecimalString(const QByteArray& aDigest)
{
    QString result;
    for (char b : aDigest)
        result += QString::number(quint8(b));
    return result;
}

// The digest covers every byte of the model's text, so that any change of a
// class, attribute or table changes the checksum.
QString ModelChecksum()
{
    return kvDigestToDecimalString(QCryptographicHash::hash(kvCoreModelOrLive()->ToXML(), QCryptographicHash::Md5));
}

void kvCoreModelFinalize()
{
    delete kvgCoreModel;
    kvgCoreModel = nullptr;
}
