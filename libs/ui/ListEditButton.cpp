#include "ListEditButton.h"

#include "Attribute.h"
#include "AttributeMetadata.h"
#include "PersistentObject.h"
#include "kvuiAttributeText.h"
#include "kvuiObjectBinding.h"

#include <QPainter>

TListEditButton::TListEditButton(QWidget* aParent)
    : TTransparentButton(aParent)
{
    setObjectName(QStringLiteral("ListEditButton"));
    SetPreferredSize(QSize(30, 30));
    SetFrameStyle(fsQuillaryRound);
    setToolTip(tr("Edit list"));
    setAccessibleName(tr("Edit list"));
    SetHelpContext(0);
    SetAutoGray(false);
    SetQRPenColor(QColor(192, 192, 192));
    SetQRPenWidth(1);
    SetQRBrushColor(QColor());
    SetTransparent(true);
    SetModalResult(0);
    SetGlyph(BookIcon());
}

QImage TListEditButton::BookIcon()
{
    // A closed blue book with white page edges, drawn on white (the strip's
    // transparent colour is its bottom-left pixel).
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor cover(38, 92, 166), spine(22, 58, 112), pages(236, 236, 228);
    painter.fillRect(QRect(5, 3, 14, 17), cover);
    painter.fillRect(QRect(5, 3, 3, 17), spine);
    painter.fillRect(QRect(7, 19, 12, 2), pages);
    painter.setPen(QColor(120, 120, 120));
    painter.drawLine(7, 21, 18, 21);
    painter.setPen(QColor(250, 214, 90));
    painter.drawLine(10, 7, 16, 7);
    painter.drawLine(10, 9, 15, 9);
    return image;
}

TAttribute* TListEditButton::Field() const
{
    if (!fDataSource || fDataField.isEmpty() || !fDataSource->Subject())
        return nullptr;
    return kvResolveAttribute(fDataSource->Subject(), fDataField);
}

void TListEditButton::Click()
{
    TTransparentButton::Click();
    TAttribute* field = Field();
    if (!field)
        return;
    if (field->Kind() == TAttributeKind::Reference) {
        const QString id = field->ReferenceId();
        if (id.isEmpty())
            return;
        const QString className = field->ReferenceClass();
        field->SetReference(className, QString());
        field->SetReference(className, id);
    } else {
        const QString text = field->AsString();
        if (text.isEmpty())
            return;
        field->SetAsString(QString());
        field->SetAsString(text);
    }
    if (fDataSource)
        fDataSource->RefreshControls();
}
