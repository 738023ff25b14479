#pragma once

// The health check's "Settings Editor": a grid over every setting of the
// database (name and value) with a navigator: Insert adds a row to fill in,
// Delete removes the current setting after a question, Post stores the row
// being edited, Cancel drops its changes, Refresh reads the table again. A
// stored setting keeps its name; its value is edited in place. Moving to
// another row posts the row being edited, as a data grid does.

#include <QWidget>

class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTableView;

class TkvSettingsEditorFrame : public QWidget
{
    Q_OBJECT
public:
    enum TState { dsBrowse, dsEdit, dsInsert };

    explicit TkvSettingsEditorFrame(QWidget* aParent = nullptr);

    TState State() const { return fState; }

    // Reads the settings again (only while no row is being edited).
    void Refresh();
    // A new row at the end, its name being edited.
    void Insert();
    // Asks, then removes the current setting.
    void Delete();
    // Stores the row being edited, with what an open cell editor holds; on
    // failure the row stays as typed.
    void Post();
    // Drops the changes of the row being edited.
    void Cancel();

    static QString DeleteQuestion();

private:
    void ItemChanged(QStandardItem* aItem);
    void CurrentRowChanged(int aRow, int aPrevious);
    void SetState(TState aState, int aRow);
    void UpdateButtons();
    void AppendRow(const QString& aName, const QString& aValue, bool aNew);

    QTableView* grdSettings;
    QStandardItemModel* fModel;
    QPushButton* btnInsert;
    QPushButton* btnDelete;
    QPushButton* btnPost;
    QPushButton* btnCancel;
    QPushButton* btnRefresh;
    TState fState = dsBrowse;
    // The row being edited or inserted.
    int fRow = -1;
    bool fFilling = false;
};
