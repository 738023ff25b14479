#pragma once

// The dragging that the models of a grid of lines (a document's line
// items, a purchase order's lines) share, over whichever table model they
// build on: a row travels as one MIME type with what the model writes for
// it, and a drop is taken as a copy or a move. The source never takes a row
// away itself: a move within the grid is the drop's work, and a line
// dragged to another document or order stays where it was.

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QModelIndexList>
#include <QString>
#include <QStringList>

template <class TBase>
class TLineDragModel : public TBase
{
public:
    TLineDragModel(const QString& aMimeType, QObject* aParent)
        : TBase(aParent)
        , fMimeType(aMimeType)
    {
    }

    QStringList mimeTypes() const override { return {fMimeType}; }

    // The first row of aIndexes; none when no line is there.
    QMimeData* mimeData(const QModelIndexList& aIndexes) const override
    {
        if (aIndexes.isEmpty())
            return nullptr;
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        if (!WriteDragged(aIndexes.first().row(), out))
            return nullptr;
        auto* data = new QMimeData;
        data->setData(fMimeType, bytes);
        return data;
    }

    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }

protected:
    // Writes what the line at aRow travels as; false when there is none.
    virtual bool WriteDragged(int aRow, QDataStream& aOut) const = 0;
    // A drop copies or moves; anything else is refused.
    static bool TakesDropAction(Qt::DropAction aAction) { return aAction & (Qt::CopyAction | Qt::MoveAction); }

private:
    QString fMimeType;
};
