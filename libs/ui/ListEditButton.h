#pragma once

// The round "Edit list" button with a book that the document editors place
// beside their list look-ups. The editor opens the list's browser from its
// Clicked signal; bound to a field of the editor's object, the button then
// writes the field's value out and back in, so that every control bound to
// it (the look-up of the list just edited) shows it afresh. An empty field
// is left alone.

#include "TransBtn.h"
#include "kvuiObjectBinding.h"

#include <QPointer>
#include <QString>

class TAttribute;

class TListEditButton : public TTransparentButton
{
    Q_OBJECT
public:
    // 30 x 30, round, with the book glyph and the hint "Edit list".
    explicit TListEditButton(QWidget* aParent = nullptr);

    // The binding whose object holds the field, and the field's attribute
    // path ("SalesTax", "Terms").
    TkvObjectBinding* DataSource() const { return fDataSource.data(); }
    void SetDataSource(TkvObjectBinding* aBinding) { fDataSource = aBinding; }
    QString DataField() const { return fDataField; }
    void SetDataField(const QString& aPath) { fDataField = aPath; }
    // The bound attribute of the binding's current object; null when there
    // is none.
    TAttribute* Field() const;

    void Click() override;

    // The book glyph (24 x 24 on a white background).
    static QImage BookIcon();

private:
    QPointer<TkvObjectBinding> fDataSource;
    QString fDataField;
};
