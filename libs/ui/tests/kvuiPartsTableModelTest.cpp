/*
 * Exercises the parts table model over a record's "Lines" container: changes made through the
 * model must reach the record, and the current row must follow them. The fixture gives each test a
 * new record, a model on it and a QAbstractItemModelTester that ends the program when the model
 * breaks the item model rules. One test changes whole rows and stores the record, the other edits
 * cells and ties a table view to the current row. Both count on a new record already holding two
 * lines, Vinyl and Lamination.
 */
#include "UiTestModel.h"

#include "Attribute.h"
#include "kvuiPartsTableModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

class PartsModelTest : public UiModelTest
{
protected:
    void SetUp() override
    {
        UiModelTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before a record is requested.
        if (IsSkipped() || HasFatalFailure())
            return;
        fRecord = NewRecord();
        fModel = std::make_unique<TkvPartsTableModel>();
        // Attached before the columns and the container are set, so the signals of those two calls
        // are checked as well.
        fTester = std::make_unique<QAbstractItemModelTester>(fModel.get(),
                                                             QAbstractItemModelTester::FailureReportingMode::Fatal);
        fModel->SetColumns({{QStringLiteral("Description"), QStringLiteral("Description"), QString(), true},
                            {QStringLiteral("Amount"), QStringLiteral("Amount"), QStringLiteral("0.00"), true},
                            {QStringLiteral("Taxable"), QStringLiteral("Tax"), QString(), true}});
        fModel->SetContainer(fRecord.Get(), QStringLiteral("Lines"));
    }
    void TearDown() override
    {
        // The tester watches the model and the model was given a bare pointer to the record, so
        // they go in that order, and all before the base class tears down.
        fTester.reset();
        fModel.reset();
        fRecord = nullptr;
        UiModelTest::TearDown();
    }
    TPersistentObjectRef NewLine(const QString& aText)
    {
        auto line = TPersistentObject::Create(QStringLiteral("TUiLine"));
        line->SetValue(QStringLiteral("Description"), aText);
        return line;
    }
    QStringList Texts() const
    {
        QStringList texts;
        for (int r = 0; r < fModel->rowCount(); ++r)
            texts << fModel->index(r, 0).data().toString();
        return texts;
    }

    TPersistentObjectRef fRecord;
    std::unique_ptr<TkvPartsTableModel> fModel;
    std::unique_ptr<QAbstractItemModelTester> fTester;
};

} // namespace

TEST_F(PartsModelTest, AddInsertRemoveAndExchangeChangeTheContainerRowByRow)
{
    // Created after SetUp, so setting the container is not counted. A count of 0 at the end shows
    // that the row changes were not announced as resets, which would cost a view its selection and
    // scroll position.
    QSignalSpy resets(fModel.get(), &QAbstractItemModel::modelReset);
    EXPECT_EQ(Texts(), (QStringList{QStringLiteral("Vinyl"), QStringLiteral("Lamination")}));
    EXPECT_EQ(fModel->CurrentRow(), 0);

    auto grommets = NewLine(QStringLiteral("Grommets"));
    EXPECT_EQ(fModel->Add(grommets.Get()), 2);
    EXPECT_EQ(fModel->CurrentRow(), 2);
    fModel->Insert(0, NewLine(QStringLiteral("Design")).Get());
    EXPECT_EQ(Texts(), (QStringList{QStringLiteral("Design"), QStringLiteral("Vinyl"), QStringLiteral("Lamination"),
                                    QStringLiteral("Grommets")}));
    EXPECT_EQ(fModel->CurrentRow(), 0);

    fModel->SetCurrentRow(3);
    fModel->Exchange(3, 1); // the current row goes with its item
    EXPECT_EQ(Texts(), (QStringList{QStringLiteral("Design"), QStringLiteral("Grommets"), QStringLiteral("Lamination"),
                                    QStringLiteral("Vinyl")}));
    EXPECT_EQ(fModel->CurrentRow(), 1);
    EXPECT_EQ(fModel->Item(1), grommets.Get());

    // Grommets is current at row 1; with the row above it gone it is still current, now at row 0.
    // Removing the current last row, 2, leaves rows 0 and 1, so the current row drops to 1.
    fModel->Remove(0);
    EXPECT_EQ(fModel->CurrentRow(), 0);
    EXPECT_EQ(fModel->Item(0), grommets.Get());
    fModel->SetCurrentRow(2);
    fModel->Remove(2);
    EXPECT_EQ(fModel->CurrentRow(), 1);

    TAttribute* lines = fRecord->Attribute(QStringLiteral("Lines"));
    ASSERT_EQ(lines->Count(), 2);
    EXPECT_EQ(lines->Item(0), grommets.Get());
    EXPECT_EQ(resets.count(), 0);

    fRecord->Store();
    const auto stored = Reread(fRecord.Get());
    ASSERT_EQ(stored->Attribute(QStringLiteral("Lines"))->Count(), 2);
    EXPECT_EQ(stored->Attribute(QStringLiteral("Lines"))->Item(0)->Value(QStringLiteral("Description")).toString(),
              QStringLiteral("Grommets"));
}

TEST_F(PartsModelTest, CellsEditTheItemsUnlessReadOnlyAndViewsFollowTheCurrentRow)
{
    // The typed "4.5" comes back through the column's "0.00" format as "4.50".
    EXPECT_TRUE(fModel->setData(fModel->index(0, 1), QStringLiteral("4.5")));
    EXPECT_EQ(fModel->index(0, 1).data().toString(), QStringLiteral("4.50"));
    EXPECT_TRUE(fModel->setData(fModel->index(1, 2), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(fModel->Item(1)->Value(QStringLiteral("Taxable")).toBool());
    EXPECT_EQ(fModel->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Tax"));

    fModel->SetReadOnly(true);
    EXPECT_FALSE(fModel->flags(fModel->index(0, 0)) & Qt::ItemIsEditable);
    // Flags only advise a view, so setData has to refuse by itself when it is called directly.
    EXPECT_FALSE(fModel->setData(fModel->index(0, 0), QStringLiteral("Nope")));
    EXPECT_EQ(fModel->Item(0)->Value(QStringLiteral("Description")).toString(), QStringLiteral("Vinyl"));

    QTableView view;
    fModel->AttachView(&view);
    // The link is tested both ways: the view moves the model's current row to 1, then the model
    // moves the view back to 0.
    view.setCurrentIndex(fModel->index(1, 0));
    EXPECT_EQ(fModel->CurrentRow(), 1);
    fModel->SetCurrentRow(0);
    EXPECT_EQ(view.currentIndex().row(), 0);
}
