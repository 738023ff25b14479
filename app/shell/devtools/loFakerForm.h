#pragma once

// The anonymiser's window: a label, a progress bar and a button per run
// ("All" runs them in turn). The main window's developer command "FAKER"
// opens it modally, and only on a database that is not a server's, after
// the user confirmed the database named.

#include "kvuiBasicDialog.h"
#include "loFaker.h"

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class TMainForm;

class TFakerForm : public TBasicDialog
{
    Q_OBJECT
public:
    // The lists are read from aFolder (the program's folder by default); a
    // missing list is reported when the window opens, and every button then
    // says so instead of running.
    explicit TFakerForm(QWidget* aParent = nullptr, const QString& aFolder = QString());
    ~TFakerForm() override;

    TFaker* Faker() const { return fFaker.get(); }
    QLabel* Label;
    QProgressBar* ProgressBar;

    // The refusal for the open database (a server's), else an empty text.
    static QString Refusal();
    // Refuses a server database, asks to go on naming the database, and
    // opens the window.
    static void Run();
    // Adds the developer command "FAKER" to the main window.
    static void AddCommand(TMainForm* aMainForm);

protected:
    QString GetFormCaption() override;

private:
    QPushButton* Button(const char* aName, const QString& aText, std::function<void(TFaker&)> aRun);
    void Progress(int aPosition, int aMax, const QString& aMsg);
    void RunAll();

    std::unique_ptr<TFaker> fFaker;
    QString fLoadError;
};
