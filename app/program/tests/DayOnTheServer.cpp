#include "DayOnTheServer.h"

#include "DayInTheShop.h"
#include "TestServer.h"
#include "kvRegistry.h"
#include "kvSecretStore.h"

#include <QDeadlineTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

namespace QuillaryDay {

void PrepareTheStation(const TTestServer& aServer, std::function<void(QWidget*)> aSnap, bool* aJoined)
{
    TkvRegIniFile* reg = RegGate->RegCU();
    reg->WriteString(QStringLiteral("Connection"), QStringLiteral("ServerUserName"), QStringLiteral("quillary"));
    reg->WriteString(QStringLiteral("Connection"), QStringLiteral("ServerDatabase"), QStringLiteral("quillary"));
    reg->WriteBool(QStringLiteral("Connection"), QStringLiteral("ServerDiscoveryBroadcast"), false);
    kvSetServerAccessSecret({});
    kvSetServerFingerprint({});
    const QString secret = QString::fromUtf8(aServer.Secret());
    const QString fingerprint = aServer.Fingerprint();
    WhenModal(
        "TServerAccessDlg",
        [secret, fingerprint, aSnap = std::move(aSnap)](QWidget* aDialog) {
            TypeInto(Control<QLineEdit>(aDialog, "edtSecret"), secret);
            TypeInto(Control<QLineEdit>(aDialog, "edtFingerprint"), fingerprint);
            if (aSnap)
                aSnap(aDialog);
            QTest::mouseClick(Control<QPushButton>(aDialog, "btnOK"), Qt::LeftButton);
        },
        aJoined);
}

bool OpenListShows(QProcess& aStation, const QString& aRow)
{
    for (QDeadlineTimer deadline(cPatience); !deadline.hasExpired();) {
        const QString line = TTestServer::WaitForLine(aStation, QStringLiteral("OPEN "), int(deadline.remainingTime()));
        if (line.isEmpty() || !line.startsWith(QLatin1String("OPEN "))) {
            ADD_FAILURE() << "the station said: " << line.toStdString();
            return false;
        }
        if (line.mid(5).split(QLatin1Char(';')).contains(aRow))
            return true;
    }
    return false;
}

} // namespace QuillaryDay
