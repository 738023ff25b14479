/*
 * Checks that the model checksum follows the core model snapshot and not the live model, and that
 * the version and control objects carry the expected values. The steps share both models, so their
 * order matters.
 */
#include "PersistentModel.h"
#include "kvCoreModel.h"
#include "kvboModelVersion.h"
#include "qlboControlData.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(ModelVersion, ChecksumComesFromTheSnapshot)
{
    BuildCoreModel();
    const QString checksum = ModelChecksum();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{16,48}$")).match(checksum).hasMatch()) << checksum.toStdString();
    // Each byte is written in decimal without padding: 7, 255 and 0 give 72550. The length is
    // passed because the text holds a zero byte. Sixteen bytes would thus give 16 to 48 digits.
    EXPECT_EQ(kvDigestToDecimalString(QByteArray("\x07\xff\x00", 3)), QStringLiteral("72550"));

    // A class that joins the live model later (a plug-in's) changes nothing.
    TPersistentModel::Live()->AddClass(QStringLiteral("TPluginThing"), QString(), TClassStorage::Stored,
                                       QStringLiteral("PluginThings"));
    EXPECT_EQ(ModelChecksum(), checksum);
    auto v = TPersistentObject::Create(QStringLiteral("TkvboModelVersion"));
    auto* version = dynamic_cast<TkvboModelVersion*>(v.Get());
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->Id(), QStringLiteral("qSystem - Model Version Object"));
    EXPECT_DOUBLE_EQ(version->ModelVersionNumber(), kvCurrentModelVersion);
    EXPECT_EQ(version->ModelMD5Checksum(), checksum);

    // The snapshot's own classes do count.
    kvgCoreModel->AddClass(QStringLiteral("TQLboNewClass"), QStringLiteral("TQLboObject"));
    EXPECT_NE(ModelChecksum(), checksum);
    // Rebuilds the snapshot without the added class, so later tests see the usual checksum.
    BuildCoreModel();

    auto control = TPersistentObject::Create(QStringLiteral("TQLboControlData"));
    EXPECT_EQ(dynamic_cast<TQLboControlData*>(control.Get())->VersionString(), QStringLiteral("3.030"));
}
