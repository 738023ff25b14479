#include "kvuiDBStressTester.h"

#include "Broker.h"
#include "kvDBStressTestThread.h"
#include "kvDM_DB.h"
#include "kvSessions.h"
#include "kvuiDatabaseLifeText.h"
#include "kvuiGuard.h"
#include "qlboUserSession.h"
#include "qlboErrors.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TDBTesterForm::TDBTesterForm(QWidget* aParent) : QWidget(aParent), fRandom(QRandomGenerator::securelySeeded())
{
    setObjectName(QStringLiteral("DBTesterForm"));
    setWindowTitle(tr("Database Stress Tester"));
    auto* intro = kvNewTextLabel(tr("Stress tester for the Multi-User Server.  This is best done by hitting the server "
                                    "with this stress tester from several machines at once."),
                                 this);
    auto* question = new QLabel(tr("How many threads do you want this tester to spawn?"), this);
    edtThreadCount = new QSpinBox(this);
    edtThreadCount->setObjectName(QStringLiteral("edtThreadCount"));
    edtThreadCount->setRange(0, 500);
    edtThreadCount->setValue(25);
    question->setBuddy(edtThreadCount);
    btnStart = new QPushButton(tr("Start Testing >>"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStart->setDefault(true);
    memLog = new QPlainTextEdit(this);
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setReadOnly(true);
    lblFailures = new QLabel(this);
    lblFailures->setObjectName(QStringLiteral("lblFailures"));
    ShowFailures();

    auto* row = new QHBoxLayout;
    row->addWidget(question);
    row->addWidget(edtThreadCount);
    row->addStretch();
    row->addWidget(btnStart);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(row);
    layout->addWidget(memLog, 1);
    layout->addWidget(lblFailures);
    connect(btnStart, &QPushButton::clicked, this, kvGuarded([this] { RunTests(); }));
}

TDBTesterForm::~TDBTesterForm()
{
    for (auto& t : fThreads)
        t->wait();
}

void TDBTesterForm::AddLine(const QString& aLine)
{
    memLog->appendPlainText(aLine);
    ShowFailures();
}

int TDBTesterForm::Failures() const
{
    int failures = 0;
    for (const auto& t : fThreads)
        failures += t->Failures();
    return failures;
}

void TDBTesterForm::ShowFailures()
{
    lblFailures->setText(tr("Failed session updates: %1").arg(Failures()));
}

void TDBTesterForm::RunTests()
{
    if (!DM_DB || !DM_DB->IsConnected())
        throw EQLboError(QStringLiteral("There is no database connection"));
    TSessionManager* sessions = TSessionManager::AccessInstance(0);
    const QString sessionId =
        sessions && sessions->IsLoggedIn() ? sessions->UserSession()->Id() : QString();
    TDM_DB* database = DM_DB;
    QPointer<TDBTesterForm> self(this);
    for (int count = edtThreadCount->value(); count >= 1; --count) {
        auto thread = std::make_unique<TDBStressTestThread>(
            TDBStressTestThread::RandomName(fRandom), [database] { return database->NewConnection(); }, sessionId,
            [self](const QString& aLine) {
                // Handed to the window's thread; dropped once the window is gone.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [self, aLine] {
                        if (self)
                            self->AddLine(aLine);
                    },
                    Qt::QueuedConnection);
            });
        thread->start();
        fThreads.push_back(std::move(thread));
    }
}

void TDBTesterForm::WaitForThreads()
{
    for (auto& t : fThreads)
        t->wait();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

int TDBTesterForm::RunningThreads() const
{
    int running = 0;
    for (const auto& t : fThreads)
        running += t->isRunning() ? 1 : 0;
    return running;
}
