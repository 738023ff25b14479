#pragma once

// The start-up picture: a borderless window in the middle of the screen
// with the program's version and a copyright line, shown until the system
// is initialised (event 8001), when it closes and frees itself.

#include <QWidget>

#include <memory>

class QLabel;
class TkvEvent;
class TkvEventObserver;

class TSplashForm : public QWidget
{
    Q_OBJECT
public:
    explicit TSplashForm(QWidget* aParent = nullptr);
    ~TSplashForm() override;

    QLabel* StatusLabel() const { return fStatusLabel; }
    QLabel* CopyrightLabel() const { return fCopyrightLabel; }

protected:
    void paintEvent(QPaintEvent* aEvent) override;

private:
    void ObserveEvent(const TkvEvent& aEvent);

    QLabel* fStatusLabel;
    QLabel* fCopyrightLabel;
    std::unique_ptr<TkvEventObserver> fEventObserver;
};

// Shows the splash window (and paints it before returning); it frees
// itself when it closes.
TSplashForm* ShowSplash();
