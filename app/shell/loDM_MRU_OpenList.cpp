#include "loDM_MRU_OpenList.h"

#include "kvEvents.h"
#include "kvRegistry.h"

TDM_MRU_OpenList* DM_MRU_OpenList = nullptr;

namespace {

const QString kRecentSection = QStringLiteral("OpenListMostRecentItems");
const QString kValue = QStringLiteral("Item%1");

QString NamePart(const QString& aEntry)
{
    return aEntry.section(QLatin1Char('='), 0, 0);
}

} // namespace

TDM_MRU_OpenList::TDM_MRU_OpenList()
{
    if (!RegGate)
        return;
    TkvRegIniFile* reg = RegGate->RegCU();
    for (int i = 1; reg->ValueExists(kRecentSection, kValue.arg(i)); ++i) {
        const QString entry = reg->ReadString(kRecentSection, kValue.arg(i), QString());
        if (!entry.isEmpty())
            fMRUList << entry;
    }
}

int TDM_MRU_OpenList::IndexOf(const QString& aInstantID) const
{
    for (int i = 0; i < fMRUList.size(); ++i)
        if (NamePart(fMRUList.at(i)).compare(aInstantID, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TDM_MRU_OpenList::AddOpenListItem(const QString& aInstantClass, const QString& aInstantID,
                                       const QString& aNumber, const QString& aCustomerName,
                                       const QString& aHintText)
{
    if (const int i = IndexOf(aInstantID); i >= 0)
        fMRUList.removeAt(i);
    fMRUList.insert(0, QStringLiteral("%1=%2|%3|%4|%5").arg(aInstantID, aInstantClass, aNumber, aCustomerName,
                                                              aHintText));
    while (fMRUList.size() > MaxItems)
        fMRUList.removeLast();
    SaveToRegistry();
}

void TDM_MRU_OpenList::RemoveOpenListItem(const QString& aInstantID)
{
    if (const int i = IndexOf(aInstantID); i >= 0)
        fMRUList.removeAt(i);
    SaveToRegistry();
}

void TDM_MRU_OpenList::Clear()
{
    fMRUList.clear();
    SaveToRegistry();
}

TOpenListMRUItem TDM_MRU_OpenList::GetItems(int aIndex) const
{
    const QString entry = fMRUList.value(aIndex);
    const int equals = entry.indexOf(QLatin1Char('='));
    TOpenListMRUItem item;
    item.InstantID = equals < 0 ? entry : entry.left(equals);
    const QStringList fields = equals < 0 ? QStringList() : entry.mid(equals + 1).split(QLatin1Char('|'));
    item.InstantClassName = fields.value(0);
    item.Number = fields.value(1);
    item.CustomerName = fields.value(2);
    item.HintText = fields.value(3);
    return item;
}

void TDM_MRU_OpenList::SaveToRegistry()
{
    if (RegGate) {
        TkvRegIniFile* reg = RegGate->RegCU();
        reg->EraseSection(kRecentSection);
        for (int i = 0; i < fMRUList.size(); ++i)
            reg->WriteString(kRecentSection, kValue.arg(i + 1), fMRUList.at(i));
    }
    if (kvEventDispatcher)
        kvEventDispatcher->SendEvent(kvecRecentDocumentsChanged, fMRUList.value(0));
}
