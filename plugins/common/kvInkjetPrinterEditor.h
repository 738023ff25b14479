#pragma once

// The print speeds of a printer, on the "Additional Details" page of the
// host's member editor: a grid of speeds (description, resolution, speed
// and its unit) with buttons to add one, delete the selected one or clear
// them all. A printer needs at least one speed to be saved.

#include "kvBaseListItemEditor.h"

class QPushButton;
class QTableWidget;

class TInkjetPrinterEditor : public TBaseListItemEditor
{
    Q_OBJECT
public:
    explicit TInkjetPrinterEditor(QWidget* aParent = nullptr);

    QString GetPluginID() override { return QStringLiteral("03AD72756E2849448E609EF21EFBD983"); }
    bool ValidateListMember() override;

    TkvpboPrinter* Printer() const;
    QTableWidget* Grid() const { return fGrid; }
    void AddSpeed();
    void DeleteSpeed();
    void ClearSpeeds();

protected:
    TkvpboListMemberClass ListMemberClass() override { return QStringLiteral("TkvpboPrinter"); }
    void AfterEditListMember() override;

private:
    void RefreshGrid();
    void CellEdited(int aRow, int aColumn);

    QTableWidget* fGrid;
    QPushButton* btnAddSpeed;
    QPushButton* btnDeleteSpeed;
    QPushButton* btnClearSpeeds;
    bool fRefreshing = false;
};

// The factory name under which each printing library offers the editor.
inline const QString InkjetPrinterEditorName = QStringLiteral("InkjetPrinterEditor");
