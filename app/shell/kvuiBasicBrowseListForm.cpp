#include "kvuiBasicBrowseListForm.h"

#include "kvLists.h"

#include <QDataStream>
#include <QMimeData>

const QString TDragListMemberObject::MimeType = QStringLiteral("application/x-quillary-list-member");

QMimeData* TDragListMemberObject::ToMimeData() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << ClassName << Id << ListName;
    auto* data = new QMimeData;
    data->setData(MimeType, bytes);
    return data;
}

std::optional<TDragListMemberObject> TDragListMemberObject::FromMimeData(const QMimeData* aData)
{
    if (!aData || !aData->hasFormat(MimeType))
        return std::nullopt;
    TDragListMemberObject member;
    QDataStream in(aData->data(MimeType));
    in >> member.ClassName >> member.Id >> member.ListName;
    if (in.status() != QDataStream::Ok || member.ClassName.isEmpty() || member.Id.isEmpty())
        return std::nullopt;
    return member;
}

TBasicBrowseListForm::TBasicBrowseListForm(QWidget* aParent)
    : TBasicChildForm(aParent)
{
}

int TBasicBrowseListForm::GoModal(const QString& aListName)
{
    fListName = aListName;
    return TBasicChildForm::GoModal(poScreenCenter, false);
}

void TBasicBrowseListForm::GoModeless(const QString& aListName)
{
    fListName = aListName;
    TBasicChildForm::GoModeless(poDefaultPosOnly, true);
}

void TBasicBrowseListForm::InitializeDefaults()
{
    fSharedList = kvgListRegistry ? kvgListRegistry->ShareList(fListName) : nullptr;
    fCachedList = fSharedList.get();
    TBasicChildForm::InitializeDefaults();
}
