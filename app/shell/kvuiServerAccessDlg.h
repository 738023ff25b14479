#pragma once

// "Join the Multi-User Server": asks a station for the two lines that
// `quillary-server --print-secret` printed on the server (the shop's access
// secret and the fingerprint of the server's certificate), when the station
// has none for the server or the server's certificate changed. A warning
// above the lines says why it asks again.

#include "kvuiBasicDialog.h"

#include <QByteArray>

class QLabel;
class QLineEdit;
class QPushButton;

class TServerAccessDlg : public TBasicDialog
{
    Q_OBJECT
public:
    explicit TServerAccessDlg(QWidget* aParent = nullptr);

    // The server named in the text, the warning (hidden when empty) and the
    // lines given last.
    void Setup(const QString& aServer, const QString& aWarning, const QByteArray& aSecret,
               const QString& aFingerprint);
    QByteArray Secret() const;
    QString Fingerprint() const;

private:
    void UpdateButtons();

    QLabel* lblExplanation;
    QLabel* imgWarning;
    QLabel* lblWarning;
    QLabel* lblSecret;
    QLineEdit* edtSecret;
    QLabel* lblFingerprint;
    QLineEdit* edtFingerprint;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};
