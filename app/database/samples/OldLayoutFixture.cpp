/*
 * Builds a database in an older table layout by plain SQL and puts single rows into it.
 * CreateTables has to run first, because the methods that add rows insert into the tables it
 * makes. Those methods hand their columns and values to Insert, which passes one statement to the
 * broker, and each row starts with an UpdateCount of 1. LineItem touches no database: it returns
 * XML text, which a test can pass to AddDocument or nest in another line item.
 */
#include "OldLayoutFixture.h"

#include "Broker.h"

#include <QSqlQuery>
#include <QXmlStreamWriter>

namespace {

// Leads the column list of each table made here. Id is the primary key, so the same Id can't be
// inserted twice into one table.
const QString kKey = QStringLiteral("Class VARCHAR(100), Id VARCHAR(255) PRIMARY KEY, UpdateCount INTEGER");

} // namespace

// The statements have no IF NOT EXISTS, so this runs once, on a database that has none of these
// tables yet.
void TOldLayoutFixture::CreateTables(double aModelVersion)
{
    const struct
    {
        const char* Table;
        // The columns that follow the key columns, or null when the table has the key columns
        // alone.
        const char* Columns;
    } tables[] = {
        {"ModelVersion", "ModelVersionNumber DOUBLE PRECISION, ModelMD5Checksum VARCHAR(48)"},
        {"SystemSettings", nullptr},
        {"PluginDataStore", nullptr},
        {"Settings", "Value TEXT"},
        {"HighNumbers", "HighEstimateNumber VARCHAR(20), HighDepositNumber VARCHAR(20)"},
        {"FinDocs", "Number VARCHAR(20), LineItem TEXT"},
        {"Customers", "UniqueListName VARCHAR(200), ListID VARCHAR(32), Description TEXT"},
        {"Vendors", "UniqueListName VARCHAR(200), ListID VARCHAR(32), Description TEXT"},
        {"Users", "UniqueListName VARCHAR(200), ListID VARCHAR(32)"},
        {"Templates", "PluginID VARCHAR(32), TemplateName VARCHAR(255)"},
        {"JobStatusFlags", "UniqueListName VARCHAR(200), ListID VARCHAR(32), StatusFlagType INTEGER"},
    };
    for (const auto& t : tables) {
        QString columns = kKey;
        // Without this test a null entry would leave a comma at the end of the column list, which
        // is an SQL syntax error.
        if (t.Columns)
            columns += QStringLiteral(", ") + QString::fromLatin1(t.Columns);
        fBroker->Execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(QString::fromLatin1(t.Table), columns));
    }
    // ModelMD5Checksum is not given, so it stays NULL in this row.
    Insert(QStringLiteral("ModelVersion"),
           {QStringLiteral("Class"), QStringLiteral("Id"), QStringLiteral("UpdateCount"),
            QStringLiteral("ModelVersionNumber")},
           {QStringLiteral("TkvboModelVersion"), QStringLiteral("qSystem - Model Version Object"), 1, aModelVersion});
}

// Table and column names go into the SQL text as they stand, while values are bound. Both lists
// must have the same length and order: the columns Class, Id give "(Class,Id) VALUES (?,?)", and
// the values fill the marks from left to right.
void TOldLayoutFixture::Insert(const QString& aTable, const QStringList& aColumns, const QVariantList& aValues)
{
    QStringList marks;
    for (int i = 0; i < aColumns.size(); ++i)
        marks << QStringLiteral("?");
    fBroker->Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(aTable, aColumns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                     aValues);
}

// The Id is fixed, so a second call on the same database breaks the primary key instead of
// changing the counters.
void TOldLayoutFixture::SetCounters(const QString& aHighEstimateNumber, const QString& aHighDepositNumber)
{
    Insert(QStringLiteral("HighNumbers"),
           {QStringLiteral("Class"), QStringLiteral("Id"), QStringLiteral("UpdateCount"),
            QStringLiteral("HighEstimateNumber"), QStringLiteral("HighDepositNumber")},
           {QStringLiteral("TQLboHighNumbers"), QStringLiteral("OldCounters"), 1, aHighEstimateNumber,
            aHighDepositNumber});
}

// The XML is stored as given and not parsed here, so a test can also store text that LineItem did
// not make.
void TOldLayoutFixture::AddDocument(const QString& aId, const QString& aClass, const QVariant& aNumber,
                                    const QString& aLineItemXml)
{
    Insert(QStringLiteral("FinDocs"),
           {QStringLiteral("Class"), QStringLiteral("Id"), QStringLiteral("UpdateCount"), QStringLiteral("Number"),
            QStringLiteral("LineItem")},
           {aClass, aId, 1, aNumber, aLineItemXml});
}

// ListID holds the table's own name. UniqueListName has no unique index in these tables, so two
// customers may share a name as long as their Ids differ.
void TOldLayoutFixture::AddCustomer(const QString& aId, const QString& aName, const QString& aDescription)
{
    Insert(QStringLiteral("Customers"),
           {QStringLiteral("Class"), QStringLiteral("Id"), QStringLiteral("UpdateCount"),
            QStringLiteral("UniqueListName"), QStringLiteral("ListID"), QStringLiteral("Description")},
           {QStringLiteral("TQLboCustomer"), aId, 1, aName, QStringLiteral("Customers"), aDescription});
}

void TOldLayoutFixture::AddVendor(const QString& aId, const QString& aName, const QString& aDescription)
{
    Insert(QStringLiteral("Vendors"),
           {QStringLiteral("Class"), QStringLiteral("Id"), QStringLiteral("UpdateCount"),
            QStringLiteral("UniqueListName"), QStringLiteral("ListID"), QStringLiteral("Description")},
           {QStringLiteral("TQLboVendor"), aId, 1, aName, QStringLiteral("Vendors"), aDescription});
}

void TOldLayoutFixture::AddUser(const QString& aId, const QString& aName)
{
    Insert(QStringLiteral("Users"),
           {QStringLiteral("Class"), QStringLiteral("Id"), QStringLiteral("UpdateCount"),
            QStringLiteral("UniqueListName"), QStringLiteral("ListID")},
           {QStringLiteral("TQLboUser"), aId, 1, aName, QStringLiteral("Users")});
}

// The Id is written as the TemplateName too, so a test finds the template by the same text in
// either column.
void TOldLayoutFixture::AddTemplate(const QString& aId, const QString& aPluginID)
{
    Insert(QStringLiteral("Templates"),
           {QStringLiteral("Class"), QStringLiteral("Id"), QStringLiteral("UpdateCount"), QStringLiteral("PluginID"),
            QStringLiteral("TemplateName")},
           {QStringLiteral("TQLboTemplateItem"), aId, 1, aPluginID, aId});
}

void TOldLayoutFixture::AddStatusFlag(const QString& aId, const QString& aName, int aType)
{
    Insert(QStringLiteral("JobStatusFlags"),
           {QStringLiteral("Class"), QStringLiteral("Id"), QStringLiteral("UpdateCount"),
            QStringLiteral("UniqueListName"), QStringLiteral("ListID"), QStringLiteral("StatusFlagType")},
           {QStringLiteral("TQLboJobStatusFlag"), aId, 1, aName, QStringLiteral("JobStatusFlags"), aType});
}

// The setting's name is its Id, so each name can be added once.
void TOldLayoutFixture::AddSetting(const QString& aName, const QString& aValue)
{
    Insert(QStringLiteral("Settings"),
           {QStringLiteral("Class"), QStringLiteral("Id"), QStringLiteral("UpdateCount"), QStringLiteral("Value")},
           {QStringLiteral("TkvboSetting"), aName, 1, aValue});
}

// Writes the fields first, then the hard numbers, the references and the sub-items. No XML
// declaration is written, which is what lets a result be nested in another item. The single field
// "Quantity=2" gives <TQLboLineItem><Quantity>2</Quantity></TQLboLineItem>.
QString TOldLayoutFixture::LineItem(const QStringList& aFields, const QStringList& aSubItems,
                                    const QString& aQuantityDiscountId, const QString& aSalesTaxId,
                                    const QString& aMaterialCost)
{
    QString xml;
    QXmlStreamWriter w(&xml);
    w.writeStartElement(QStringLiteral("TQLboLineItem"));
    for (const QString& field : aFields) {
        // Splits at the first equals sign, so "Description=a=b" has the value "a=b". An entry
        // needs that sign: without one, indexOf gives -1 and the whole entry becomes both name and
        // value.
        const qsizetype eq = field.indexOf(QLatin1Char('='));
        w.writeTextElement(field.left(eq), field.mid(eq + 1));
    }
    // Tests for empty text, not for zero: "0" still writes the element.
    if (!aMaterialCost.isEmpty()) {
        w.writeStartElement(QStringLiteral("HardNumbers"));
        w.writeStartElement(QStringLiteral("TQLboHardNumbers"));
        w.writeTextElement(QStringLiteral("MaterialCost"), aMaterialCost);
        w.writeEndElement();
        w.writeEndElement();
    }
    // Writes a reference as the attribute, the class and the Id alone. The sales tax "T1" gives
    // <SalesTax><TQLboSalesTax><Id>T1</Id></TQLboSalesTax></SalesTax>.
    auto reference = [&](const QString& aAttribute, const QString& aClass, const QString& aId) {
        if (aId.isEmpty())
            return;
        w.writeStartElement(aAttribute);
        w.writeStartElement(aClass);
        w.writeTextElement(QStringLiteral("Id"), aId);
        w.writeEndElement();
        w.writeEndElement();
    };
    reference(QStringLiteral("QuantityDiscount"), QStringLiteral("TQLboQuantityDiscount"), aQuantityDiscountId);
    reference(QStringLiteral("SalesTax"), QStringLiteral("TQLboSalesTax"), aSalesTaxId);
    if (!aSubItems.isEmpty()) {
        w.writeStartElement(QStringLiteral("LineItems"));
        // Sub-items are whole elements of their own: copied in as raw XML.
        w.writeCharacters(QString());
        // The writer holds back the closing bracket of <LineItems> until content follows. The
        // empty writeCharacters forces it out, otherwise the raw text would land inside the
        // unfinished tag.
        xml += aSubItems.join(QString());
        w.writeEndElement();
    }
    w.writeEndElement();
    return xml;
}
