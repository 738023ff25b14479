#pragma once

// The notes of a customer or vendor: a list of the notes, newest first,
// with their author and date, the selected note's text, and the commands
// to add, edit and delete notes. Notes are parts of their company and are
// stored with it; a note added to a company already stored is stored at
// once by storing the company.

#include <QWidget>

#include <functional>
#include <vector>

#include "PersistentObject.h"

class QAction;
class QPlainTextEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class TkvPartsTableModel;
class TQLboNote;
class TQLboObject;
class TQLboUser;

class TContactNotesFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TContactNotesFrame(QWidget* aParent = nullptr);
    ~TContactNotesFrame() override;

    // The company whose notes are shown.
    void SetOwner(TQLboObject* aOwner);
    // The name the notes report is titled with.
    void Initialize(const QString& aCustomerName);
    QString CustomerName() const { return fCustomerName; }

    int NoteCount() const;
    // The note of the selected row; null when none is selected.
    TQLboNote* SelectedNote() const;
    void UpdateActions();

    // Who writes new notes: the logged-in user unless another source is set.
    using TUserSource = std::function<TQLboUser*()>;
    static void SetUserSource(TUserSource aSource);

    // What prints the notes report: the program hands the report's
    // preview in (the reports stand beside the editors, not below them).
    using TNotesReport = std::function<void(const QString& aContactName, const std::vector<TQLboNote*>& aNotes)>;
    static void SetNotesReport(TNotesReport aReport);
    static bool HasNotesReport();

    void AddNote();
    void EditNote();
    void DeleteNote();
    // Previews the notes, in the grid's order, titled with the name given
    // to Initialize.
    void PrintNotesReport();

signals:
    // The notes changed (added, edited or deleted).
    void NotesChanged();

private:
    void ShowSelectedNote();

    TkvPartsTableModel* fModel;
    QSortFilterProxyModel* fSorted;
    QTableView* fGrid;
    QPlainTextEdit* fSelectedNote;
    QAction* actAdd;
    QAction* actEdit;
    QAction* actDelete;
    QAction* actPrint;
    QString fCustomerName;
};
