#pragma once

// The one "Progress" window that long operations on the UI thread fill with
// a caption and a percentage. Every step repaints it and lets the
// application process pending events, so that windows stay painted while
// the work goes on. Callers show and hide the window themselves. Work the
// user may stop shows a "Cancel" button under the bar and asks Cancelled()
// between its steps.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class TShadeLine;

class TProgressDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TProgressDialog(QWidget* aParent = nullptr);

    // The caption, and the bar back at 0.
    void Reset(const QString& aCaption);
    // The bar at aPercentage; an empty caption keeps the one shown.
    void UpdateProgress(const QString& aNewCaption, int aPercentage);
    // The bar moved on by aPercentage.
    void Move(const QString& aNewCaption, int aPercentage);
    // The progress callback handed to long operations.
    void Callback(const QString& aString, int aPercent) { UpdateProgress(aString, aPercent); }

    QString Caption() const;
    int Position() const;

    // Whether the window offers Cancel (off until a caller turns it on).
    void SetCancellable(bool aCancellable);
    bool Cancellable() const;
    // Whether Cancel (the button or Escape) was pressed since the last
    // Reset. The window stays up: the work stops and its caller hides it.
    bool Cancelled() const { return fCancelled; }

    QLabel* ProgressLabel;
    QProgressBar* ProgressBar;
    TShadeLine* ShadeLine1;
    QPushButton* CancelButton;

public slots:
    void reject() override;

private:
    void SetPosition(int aPercentage);
    void Repaint();
    void FitHeight();

    bool fCancelled = false;
};

// Created hidden by QuillUiInitialize, freed by QuillUiFinalize.
extern TProgressDialog* ProgressDialog;

void kvProgressInitialize();
void kvProgressFinalize();
