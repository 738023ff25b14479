#include "loNotesFrame.h"

#include "QLEditFormFactoryIntf.h"
#include "kvSessions.h"
#include "kvuiDialogService.h"
#include "kvuiGuard.h"
#include "kvuiPartsTableModel.h"
#include "qlboCompany.h"
#include "qlboCustomer.h"
#include "qlboNote.h"
#include "qlboUser.h"
#include "qlboVendor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Newest note first, by the moment it was made.
class TNewestFirst : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& aLeft, const QModelIndex& aRight) const override
    {
        const auto* model = static_cast<const TkvPartsTableModel*>(sourceModel());
        const auto* left = dynamic_cast<const TQLboNote*>(model->Item(aLeft.row()));
        const auto* right = dynamic_cast<const TQLboNote*>(model->Item(aRight.row()));
        if (!left || !right)
            return aLeft.row() < aRight.row();
        return left->CreatedDateTime() < right->CreatedDateTime();
    }
};

TContactNotesFrame::TUserSource gUserSource;
TContactNotesFrame::TNotesReport gNotesReport;

TQLboObject* NotesOwner(TkvPartsTableModel* aModel)
{
    return dynamic_cast<TQLboObject*>(aModel->Owner());
}

} // namespace

TContactNotesFrame::TContactNotesFrame(QWidget* aParent)
    : QWidget(aParent)
{
    setObjectName(QStringLiteral("NotesFrame"));
    fModel = new TkvPartsTableModel(this);
    fModel->SetReadOnly(true);
    fModel->SetColumns({{QStringLiteral("User.UniqueListName"), tr("User"), QString(), false},
                        {QStringLiteral("CreatedDateTime"), tr("Date"), QString(), false}});
    fSorted = new TNewestFirst(this);
    fSorted->setSourceModel(fModel);
    fGrid = new QTableView(this);
    fGrid->setObjectName(QStringLiteral("NotesGrid"));
    fGrid->setAccessibleName(tr("Notes"));
    fGrid->setModel(fSorted);
    fGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    fGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    fGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fGrid->verticalHeader()->hide();
    fGrid->horizontalHeader()->setStretchLastSection(true);
    fGrid->sortByColumn(1, Qt::DescendingOrder);
    fSelectedNote = new QPlainTextEdit(this);
    fSelectedNote->setObjectName(QStringLiteral("memoSelectedNote"));
    fSelectedNote->setReadOnly(true);
    fSelectedNote->setTabChangesFocus(true);
    auto* noteLabel = new QLabel(tr("Selected Note"), this);
    noteLabel->setBuddy(fSelectedNote);

    actAdd = new QAction(tr("Add..."), this);
    actAdd->setObjectName(QStringLiteral("actAddNote"));
    actEdit = new QAction(tr("Edit..."), this);
    actEdit->setObjectName(QStringLiteral("actEditNote"));
    actDelete = new QAction(tr("Delete..."), this);
    actDelete->setObjectName(QStringLiteral("actDeleteNote"));
    actPrint = new QAction(tr("Print Notes..."), this);
    actPrint->setObjectName(QStringLiteral("actPrintNotes"));
    auto* buttons = new QHBoxLayout;
    for (QAction* action : {actAdd, actEdit, actDelete, actPrint}) {
        auto* button = new QPushButton(action->text(), this);
        button->setObjectName(action->objectName().replace(QStringLiteral("act"), QStringLiteral("btn")));
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        buttons->addWidget(button);
        fGrid->addAction(action);
    }
    buttons->addStretch();
    fGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(actAdd, &QAction::triggered, this, kvGuarded([this] { AddNote(); }));
    connect(actEdit, &QAction::triggered, this, kvGuarded([this] { EditNote(); }));
    connect(actDelete, &QAction::triggered, this, kvGuarded([this] { DeleteNote(); }));
    connect(actPrint, &QAction::triggered, this, kvGuarded([this] { PrintNotesReport(); }));
    connect(fGrid, &QTableView::doubleClicked, this, kvGuarded([this] { EditNote(); }));
    connect(fGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, kvGuarded([this] {
                ShowSelectedNote();
                UpdateActions();
            }));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fGrid, 2);
    layout->addLayout(buttons);
    layout->addWidget(noteLabel);
    layout->addWidget(fSelectedNote, 1);
    UpdateActions();
}

TContactNotesFrame::~TContactNotesFrame() = default;

void TContactNotesFrame::SetUserSource(TUserSource aSource)
{
    gUserSource = std::move(aSource);
}

bool TContactNotesFrame::HasNotesReport()
{
    return bool(gNotesReport);
}

void TContactNotesFrame::SetNotesReport(TNotesReport aReport)
{
    gNotesReport = std::move(aReport);
}

void TContactNotesFrame::SetOwner(TQLboObject* aOwner)
{
    fModel->SetContainer(aOwner, QStringLiteral("Notes"));
    fSorted->sort(1, Qt::DescendingOrder);
    if (fSorted->rowCount() > 0)
        fGrid->setCurrentIndex(fSorted->index(0, 0));
    ShowSelectedNote();
    UpdateActions();
}

void TContactNotesFrame::Initialize(const QString& aCustomerName)
{
    fCustomerName = aCustomerName;
}

int TContactNotesFrame::NoteCount() const
{
    return fModel->rowCount();
}

TQLboNote* TContactNotesFrame::SelectedNote() const
{
    const QModelIndex current = fGrid->currentIndex();
    if (!current.isValid())
        return nullptr;
    return dynamic_cast<TQLboNote*>(fModel->Item(fSorted->mapToSource(current).row()));
}

void TContactNotesFrame::UpdateActions()
{
    const bool selected = SelectedNote() != nullptr;
    actAdd->setEnabled(fModel->Owner() != nullptr);
    actEdit->setEnabled(selected);
    actDelete->setEnabled(selected);
    actPrint->setEnabled(selected && gNotesReport != nullptr);
    actPrint->setToolTip(gNotesReport ? QString() : tr("Not available yet."));
}

void TContactNotesFrame::ShowSelectedNote()
{
    const TQLboNote* note = SelectedNote();
    fSelectedNote->setPlainText(note ? note->Note() : QString());
}

void TContactNotesFrame::AddNote()
{
    TQLboObject* owner = NotesOwner(fModel);
    if (!owner || !EditFormFactory)
        return;
    auto object = TPersistentObject::Create(QStringLiteral("TQLboNote"));
    TObjectRef<TQLboNote> note(dynamic_cast<TQLboNote*>(object.Get()));
    note->SetUser(gUserSource ? gUserSource() : LoggedInUser());
    const int row = fModel->Add(note.Get());
    if (EditFormFactory->EditItem(note.Get(), false) != mrOk) {
        fModel->Remove(fModel->RowOf(note.Get()) >= 0 ? fModel->RowOf(note.Get()) : row);
        UpdateActions();
        return;
    }
    // A company already stored keeps the note at once; a new one stores it
    // with itself.
    if (owner->IsPersistent())
        owner->Store();
    fSorted->sort(1, Qt::DescendingOrder);
    fGrid->setCurrentIndex(fSorted->mapFromSource(fModel->index(fModel->RowOf(note.Get()), 0)));
    ShowSelectedNote();
    UpdateActions();
    emit NotesChanged();
}

void TContactNotesFrame::EditNote()
{
    TQLboNote* note = SelectedNote();
    if (!note || !EditFormFactory)
        return;
    EditFormFactory->EditItem(note, false);
    fModel->RefreshRow(fModel->RowOf(note));
    ShowSelectedNote();
    emit NotesChanged();
}

void TContactNotesFrame::DeleteNote()
{
    TQLboNote* note = SelectedNote();
    if (!note)
        return;
    if (DialogService->MessageDlg(tr("Are you sure you want to delete the selected note?"), mtConfirmation,
                                  mbOK | mbCancel)
        != mrOk)
        return;
    fModel->Remove(fModel->RowOf(note));
    ShowSelectedNote();
    UpdateActions();
    emit NotesChanged();
}

void TContactNotesFrame::PrintNotesReport()
{
    if (!gNotesReport || fSorted->rowCount() == 0)
        return;
    std::vector<TQLboNote*> notes;
    notes.reserve(size_t(fSorted->rowCount()));
    for (int row = 0; row < fSorted->rowCount(); ++row)
        if (auto* note = dynamic_cast<TQLboNote*>(fModel->Item(fSorted->mapToSource(fSorted->index(row, 0)).row())))
            notes.push_back(note);
    gNotesReport(fCustomerName, notes);
}
