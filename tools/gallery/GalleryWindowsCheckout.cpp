/*
 * Pictures the check-in and check-out dialog from the shop's side and from the copy's, then the
 * notice for a checked-out copy. The second argument of SetController chooses the side. The log is
 * plain text put in by hand, so no merge runs for it.
 */
#include "GalleryWindows.h"

#include "kvCheckinCheckoutDlg.h"
#include "kvuiCheckedOutCopyNotice.h"

#include <QPlainTextEdit>
#include <QTabWidget>

void TGalleryWindows::CheckoutWindows()
{
    {
        TCheckinCheckoutDlg shop;
        shop.SetController(nullptr, false);
        Save(QStringLiteral("checkin-checkout-shop"), &shop);
        shop.findChild<QTabWidget*>(QStringLiteral("Pages"))->setCurrentIndex(1);
        auto* log = shop.findChild<QPlainTextEdit*>(QStringLiteral("memLog"));
        log->setVisible(true);
        log->setPlainText(QStringLiteral("Extracting XML from QLG file...\nValidating Merge File...\n"
                                         "Adding Customer Harbor Signs...\nMerging Estimate #1042...\n"
                                         "Deleting Estimate #...\nDone."));
        // Qt leaves hidden widgets out of a layout's size, so the log is made visible before the
        // dialog is fitted.
        shop.adjustSize();
        Save(QStringLiteral("checkin-checkout-check-in"), &shop);
    }
    {
        TCheckinCheckoutDlg copy;
        copy.SetController(nullptr, true);
        Save(QStringLiteral("checkin-checkout-copy"), &copy);
    }
    TCheckedOutCopyNoticeForm notice;
    Save(QStringLiteral("checked-out-notice"), &notice);
}
