#pragma once

// Renders each window of the program to a PNG file in a folder, and checks
// each window's layout as it renders it. The program's real windows keep
// their names; windows made up here to show controls and bases in use are
// named "mockup-...".

#include <QDir>
#include <QList>
#include <QSize>
#include <QStringList>

class TGallerySample;
class TMainForm;
class QImage;
class QWidget;

class TGalleryWindows
{
public:
    TGalleryWindows(const TGallerySample& aSample, const QString& aFolder);

    // Renders every window; the files written, in order.
    QStringList RenderAll();
    // The layout problems found, each "<file name>: <problem>".
    const QStringList& Problems() const { return fProblems; }
    // Every window checked to fit this screen as it opens, and every window
    // that opens inside the main window its workspace on that screen (none
    // unless set).
    void SetScreen(const QSize& aScreen) { fScreen = aScreen; }

private:
    // Shows the window, lets it lay itself out and paint, and saves it;
    // aFramed: in the frame a window manager puts around a window of its
    // own.
    void Save(const QString& aName, QWidget* aWindow, bool aFramed = false);
    // Runs events for at least aAtLeastMs, then until none of the window's
    // one-shot timers is pending (a plug-in window finishes its set-up on
    // such timers), ten seconds at the most: a slow machine waits longer,
    // it never grabs a window half set up.
    static void Settle(QWidget* aWindow, int aAtLeastMs);

    void MessageDialogs();
    void ProgressWindow();
    void Wizard();
    void DateRangePicker();
    void ListWindows();
    void TermsEditor();
    void DiscountEditor();
    void SalesTaxGroup();
    void Notepads();
    // Spelling checked as the user types (GalleryWindowsSpelling.cpp).
    void LiveSpelling();
    void ShadeLines();
    void ClassGlyphs();
    void ShellWindows();
    void ReportWindows();
    // The management reports' dialogs, the label selector and their first
    // pages (GalleryWindowsGeneralReports.cpp).
    void GeneralReportWindows();
    // Saves a rendered page (a printout) as the next file.
    void SavePage(const QString& aName, const QImage& aPage);
    void MainWindows();
    // Inside MainWindows (GalleryWindowsMainWindow.cpp).
    void MultiUserMainWindow(TMainForm& aMain);
    // The main window with its quick-quote menu open.
    void QuickQuoteMenu(TMainForm& aMain);
    void GraphicButtons();
    // Backup, restore and the other windows of the database's life
    // (GalleryWindowsDatabase.cpp).
    void DatabaseLifeWindows();
    void PricingWindows(); // GalleryWindowsPricing.cpp
    void VehicleWrapWindows(); // GalleryWindowsVehicleWraps.cpp
    // A pricing plug-in's settings dialog, opened by its window's
    // "Configure" button on a new line.
    void SavePricingSettings(const QString& aPlugin, const QString& aName);
    void GritcarveWindows(); // GalleryWindowsGritcarve.cpp
    // The QuickBooks link's customer and export wizards, page by page
    // (GalleryWindowsLedgerbridgeSync.cpp).
    void LedgerbridgeSyncWindows();
    // The hourly-rate wizard's pages (GalleryWindowsFundamod.cpp).
    void FundamodWindows();
    // The QuickBooks link's configuration wizard (GalleryWindowsLedgerbridge.cpp).
    void LedgerbridgeWindows();
    void ContactImportWindows(); // GalleryWindowsContactImport.cpp
    // The help window at a page of the guide (GalleryWindowsHelp.cpp).
    void HelpWindow();
    void FirstGenImportWindows(); // GalleryWindowsFirstGenImport.cpp
    // The check-in/check-out dialog and the notice of a checked-out copy
    // (GalleryWindowsCheckout.cpp).
    void CheckoutWindows();
    // The editors of business objects, each page of the multi-page ones.
    void Editors();
    // The system-settings editor, page by page, on the settings of the
    // user logged in (GalleryWindowsEditors.cpp).
    void SystemSettingsEditor();
    // The list browsers and the dashboards (GalleryWindowsBrowse.cpp).
    void BrowseWindows();
    // The open lists of documents and the transaction search
    // (GalleryWindowsOpenLists.cpp).
    void OpenListWindows();
    // The estimate and job editors and their dialogs
    // (GalleryWindowsDocuments.cpp).
    void DocumentEditors();
    // The line-items grid with groups, a discount and plug-in lines, the group
    // editor and the template windows (GalleryWindowsLineItems.cpp).
    void LineItemWindows();
    // The job timer and the merge-customers wizard
    // (GalleryWindowsTimerMerge.cpp).
    void TimerAndMergeWindows();
    // The purchase-order editor and its line editor
    // (GalleryWindowsPurchaseOrders.cpp).
    void PurchaseOrderWindows();
    // The follow-up list of open estimates and the customer dashboard with
    // its navigator (GalleryWindowsFollowUp.cpp).
    void FollowUpWindows();

    // The main window's workspace on the screen set, and what a sub-window
    // adds around its window (MainWindows measures them).
    void MeasureWorkspace(TMainForm& aMain);
    // Each window that opens inside the main window, checked against the
    // workspace once it is measured.
    void CheckChildWindows();

    struct TChildWindow
    {
        QString File;
        QString Window;
        QSize Least;
    };
    QList<TChildWindow> fChildWindows;
    QSize fWorkspace;
    QSize fSubWindowFrame;

    const TGallerySample& fSample;
    QDir fFolder;
    QStringList fWritten;
    QStringList fProblems;
    QSize fScreen;
};
