#pragma once

// "Database Stress Tester": a developer tool that loads the database (best
// a multi-user server, from several machines at once) by keeping the
// logged-in user's session alive from many threads, each on a connection of
// its own. The threads' lines reach the log on the window's thread, and the
// window counts the keep-alive writes that failed.

#include <QRandomGenerator>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TDBStressTestThread;

class TDBTesterForm : public QWidget
{
    Q_OBJECT
public:
    explicit TDBTesterForm(QWidget* aParent = nullptr);
    // Waits for the threads still running.
    ~TDBTesterForm() override;

    // Starts as many threads as the editor says.
    void RunTests();
    // Waits for every thread started so far (and delivers their lines).
    void WaitForThreads();
    int RunningThreads() const;
    // Keep-alive writes of all threads that failed so far.
    int Failures() const;

private:
    void AddLine(const QString& aLine);
    void ShowFailures();

    QSpinBox* edtThreadCount;
    QPushButton* btnStart;
    QPlainTextEdit* memLog;
    QLabel* lblFailures;
    QRandomGenerator fRandom;
    std::vector<std::unique_ptr<TDBStressTestThread>> fThreads;
};
