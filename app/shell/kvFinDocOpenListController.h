#pragma once

// The open list of estimates and jobs: one row per financial document with
// its customer, salesperson, due date (jobs) and status. A copy is dated
// now, loses its accounting link and document id, says in its description
// which number it was copied from, and a copy of an archived document is
// active again, in process (a job due after the default production days).

#include "kvOpenListController.h"

class TkvFinDocOpenList : public TkvOpenList
{
public:
    TkvFinDocOpenList();
    QStringList Columns() const override;
    // Whether the note about copying archived documents may still be shown
    // (the user's setting "Messages\WarnAboutCopyingArchives", on unless
    // he ticked "Don't show this message again.").
    bool WarnAboutCopyingArchives() const { return FWarnAboutCopyingArchives; }

protected:
    void PrepareCopy(TPersistentObject* aDocument) override;
    TkvOpenListSql GetListSQL() override;
    TkvOpenListSql GetRowSQL(const QString& aID) override;
    TkvOpenListSql GetCountSQL() override;
    QString OwnerColumn() const override { return QStringLiteral("CustomerId"); }

private:
    QString SelectSQL();
    // Once per open list: a copy of an archived document is dated today
    // (and a job put in process), which the user may not expect.
    void WarnAboutCopyingArchive(bool aJob);

    bool FArcWarnShown = false;
    bool FWarnAboutCopyingArchives = false;
};
