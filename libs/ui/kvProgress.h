#pragma once

// The one "Progress" window that long operations on the UI thread fill with
// a caption and a percentage. Every step repaints it and lets the
// application process pending events, so that windows stay painted while
// the work goes on. Callers show and hide the window themselves.

#include <QDialog>

class QLabel;
class QProgressBar;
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

    QLabel* ProgressLabel;
    QProgressBar* ProgressBar;
    TShadeLine* ShadeLine1;

private:
    void SetPosition(int aPercentage);
    void Repaint();
};

// Created hidden by QuillUiInitialize, freed by QuillUiFinalize.
extern TProgressDialog* ProgressDialog;

void kvProgressInitialize();
void kvProgressFinalize();
