/*
 * Builds and runs the message window with its optional suppression check box. The constructor
 * creates the widgets once; Prepare then fills in texts, icon, button captions and button results
 * for one message, and GoModal calls it before showing the window. The button handlers end the
 * dialog with the results Prepare left in fOkResult and fCancelResult. On closing, a ticked check
 * box is stored under the key Prepare remembered. louiMessageDlgInitialize registers the class so
 * that it can be created by its meta-object.
 */
#include "louiMessageDlg.h"

#include "kvError.h"
#include "kvuiGuard.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>

namespace {

constexpr int kLabelWidth = 330;
constexpr int kClientWidth = 389;

// These are positions in ImageList1, so their order must match the order in which the constructor
// lists the icons.
enum : int { iiError = 0, iiWarning = 1, iiInformation = 2, iiConfirmation = 3 };

} // namespace

TDontShowThisMessageAgainDlg::TDontShowThisMessageAgainDlg(QWidget* aParent)
    : TBasicDialog(aParent)
{
    const QStyle* style = this->style();
    ImageList1 = {style->standardIcon(QStyle::SP_MessageBoxCritical),
                  style->standardIcon(QStyle::SP_MessageBoxWarning),
                  style->standardIcon(QStyle::SP_MessageBoxInformation),
                  style->standardIcon(QStyle::SP_MessageBoxQuestion)};

    Image1 = new QLabel(MainPanel());
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(32, 32);
    lblCaption = new QLabel(MainPanel());
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    QFont bold = lblCaption->font();
    bold.setBold(true);
    lblCaption->setFont(bold);
    lblMessage = new QLabel(MainPanel());
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    for (QLabel* label : {lblCaption, lblMessage}) {
        label->setWordWrap(true);
        label->setFixedWidth(kLabelWidth);
        // Plain text shows any markup characters in a message literally instead of letting the
        // label interpret them.
        label->setTextFormat(Qt::PlainText);
    }
    // Both buttons are captioned for each message when it is shown.
    btnOk = NewButton(QStringLiteral("btnOk"), QStringLiteral("OK"), MainPanel());
    btnOk->setDefault(true);
    btnCancel = NewButton(QStringLiteral("btnCancel"), QStringLiteral("OK"), MainPanel());
    // At least the classic 75 x 25, and as wide as the style and the
    // (translated) caption need.
    for (QPushButton* button : {btnOk, btnCancel})
        button->setMinimumSize(75, 25);
    cbDontShow = new QCheckBox(tr("Don't show this message again"), MainPanel());
    cbDontShow->setObjectName(QStringLiteral("cbDontShow"));
    // A button without a result leaves the window open.
    connect(btnOk, &QPushButton::clicked, this, kvGuarded([this] {
        if (fOkResult != mrNone)
            done(fOkResult);
    }));
    connect(btnCancel, &QPushButton::clicked, this, kvGuarded([this] {
        if (fCancelResult != mrNone)
            done(fCancelResult);
    }));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    auto* grid = new QGridLayout(MainPanel());
    grid->setContentsMargins(10, 16, 10, 10);
    // The gap between icon and text is what remains of the client width after the two side margins
    // of 10, the icon and the label: 389 - 20 - 32 - 330 = 7 pixels.
    grid->setHorizontalSpacing(kClientWidth - 20 - 32 - kLabelWidth);
    grid->setVerticalSpacing(10);
    // The icon spans both text rows, so a long message does not push it away from the caption
    // line.
    grid->addWidget(Image1, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(lblCaption, 0, 1);
    grid->addWidget(lblMessage, 1, 1);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->addWidget(cbDontShow, 3, 1);
    // The window follows its layout's size hint, so it shrinks or grows when Prepare hides or
    // shows the message label, the second button or the check box, and the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QString TDontShowThisMessageAgainDlg::CaptionOf(const QString& aMessage)
{
    // The match is greedy and runs to the last closing bracket on the line: "[A] b] c" gives "A]
    // b". At least one character is needed between the brackets, so "[]Text" has no caption.
    static const QRegularExpression caption(QStringLiteral("^\\[(.+)\\].*"));
    const QRegularExpressionMatch m = caption.match(aMessage);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString TDontShowThisMessageAgainDlg::BodyOf(const QString& aMessage)
{
    // The optional first group swallows the bracketed caption and the second keeps the rest.
    // "[Note]One|Two" becomes "One|Two" and then "One" and "Two", each followed by a line break.
    // The last part gets one too, so even an empty body returns a single line break rather than an
    // empty string.
    static const QRegularExpression leading(QStringLiteral("^(\\[.+\\])?(.*)$"));
    QString body = aMessage;
    body.replace(leading, QStringLiteral("\\2"));
    QString lines;
    for (const QString& part : body.split(QLatin1Char('|')))
        lines += part + QLatin1Char('\n');
    return lines;
}

void TDontShowThisMessageAgainDlg::Prepare(const QString& aMessage, TMsgDlgType aDlgType, TMsgDlgButtons aButtons,
                                           qint32 aHelpCtx, const QString& aDontShowSettingKey)
{
    const QString caption = CaptionOf(aMessage);
    const QString body = BodyOf(aMessage);
    // A message without a caption moves its whole body into the bold label, and the label below it
    // is emptied and hidden.
    lblCaption->setText(caption.isEmpty() ? body : caption);
    lblMessage->setText(caption.isEmpty() ? QString() : body);
    lblMessage->setVisible(!lblMessage->text().isEmpty());
    fDontShowSettingKey = aDontShowSettingKey;

    int icon = iiInformation;
    switch (aDlgType) {
    case mtWarning:
        setWindowTitle(tr("Warning"));
        icon = iiWarning;
        break;
    case mtError:
        setWindowTitle(tr("Error"));
        icon = iiError;
        break;
    case mtConfirmation:
        setWindowTitle(tr("Confirm"));
        icon = iiConfirmation;
        break;
    case mtCustom:
        throw EkvError(QStringLiteral("Custom dialogs not supported (yet?)"));
    default:
        setWindowTitle(tr("Information"));
        break;
    }
    Image1->setPixmap(ImageList1.at(icon).pixmap(32, 32));
    // The icon's number is kept as a property because the pixmap on the label no longer tells
    // which icon it came from.
    Image1->setProperty("ImageIndex", icon);
    Image1->setAccessibleName(windowTitle());

    // Later bits win: OK over Yes, Cancel over No.
    if (aButtons & mbYes) {
        btnOk->setText(tr("Yes"));
        fOkResult = mrYes;
    }
    if (aButtons & mbNo) {
        btnCancel->setText(tr("No"));
        fCancelResult = mrNo;
    }
    if (aButtons & mbOK) {
        btnOk->setText(tr("OK"));
        fOkResult = mrOk;
    }
    if (aButtons & mbCancel) {
        btnCancel->setText(tr("Cancel"));
        fCancelResult = mrCancel;
    }
    // The second button appears only for No or Cancel; keyPressEvent relies on this visibility to
    // decide whether Escape has anything to press.
    btnCancel->setVisible(aButtons & (mbNo | mbCancel));
    // Without a key the check box is of no use: it stays out of sight.
    cbDontShow->setVisible(!aDontShowSettingKey.isEmpty());
    SetHelpContext(aHelpCtx);
}

int TDontShowThisMessageAgainDlg::GoModal(const QString& aMessage, TMsgDlgType aDlgType, TMsgDlgButtons aButtons,
                                          qint32 aHelpCtx, const QString& aDontShowSettingKey)
{
    Prepare(aMessage, aDlgType, aButtons, aHelpCtx, aDontShowSettingKey);
    // The base class overload takes the position and runs the window; the qualified name keeps it
    // apart from the overload being defined here.
    return TBasicChildForm::GoModal(poScreenCenter, false);
}

void TDontShowThisMessageAgainDlg::FormClose()
{
    TBasicDialog::FormClose();
    // The modal result is not looked at, so a ticked box counts whichever button was pressed, No
    // and Cancel included.
    if (cbDontShow->isChecked() && !fDontShowSettingKey.isEmpty())
        loStoreDontShowSetting(fDontShowSettingKey);
}

void TDontShowThisMessageAgainDlg::keyPressEvent(QKeyEvent* aEvent)
{
    // Escape presses the second button; without one it does nothing.
    if (aEvent->key() == Qt::Key_Escape && aEvent->modifiers() == Qt::NoModifier) {
        // Clicking the button, rather than ending the dialog directly, sends Escape through the
        // same handler as the mouse. The return below keeps a plain Escape from the base class.
        if (btnCancel->isVisible())
            btnCancel->click();
        return;
    }
    TBasicDialog::keyPressEvent(aEvent);
}

void louiMessageDlgInitialize()
{
    // loPresentMessageDlg creates the window from this meta-object, which works because the
    // constructor is marked invokable.
    loMessageDlgClass = &TDontShowThisMessageAgainDlg::staticMetaObject;
}
