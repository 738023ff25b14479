#pragma once

// Answers the dialog service's prompts from a script, for tests: each
// expected prompt names its exact words and the answer to give. A prompt
// that nobody expected, or whose words differ, is reported through the
// failure handler (a test program installs one that fails the test), and an
// expectation still open when the script ends is reported too.

#include "kvuiDialogService.h"

#include <QList>

#include <deque>
#include <functional>

class TkvDialogScript : public IkvPromptResponder
{
public:
    using THandler = std::function<TkvPromptAnswer(const TkvPrompt& aPrompt)>;

    // Installs itself in the dialog service; it answers until destroyed or
    // until a script installed after it takes over.
    TkvDialogScript();
    ~TkvDialogScript() override;
    TkvDialogScript(const TkvDialogScript&) = delete;
    TkvDialogScript& operator=(const TkvDialogScript&) = delete;

    // The next prompt must show exactly aWords (its text, or for a file or
    // folder choice its caption); an empty aWords accepts any prompt.
    TkvDialogScript& Expect(const QString& aWords, const TkvPromptAnswer& aAnswer);
    TkvDialogScript& Expect(const QString& aWords, int aModalResult);
    // The handler answers; it may show the prompt for real
    // (DialogService->Present) while a timer drives the window.
    TkvDialogScript& Expect(const QString& aWords, THandler aHandler);

    // Every prompt this script was asked, in order.
    const QList<TkvPrompt>& Prompts() const { return fPrompts; }
    // Expectations not met yet.
    int Pending() const { return int(fExpected.size()); }

    TkvPromptAnswer Answer(const TkvPrompt& aPrompt) override;

    // The words a script matches: the text, else the caption.
    static QString Words(const TkvPrompt& aPrompt);
    // Where failures go; without a handler they are logged as warnings.
    // Returns the handler installed before.
    static std::function<void(const QString& aFailure)>
    SetFailureHandler(std::function<void(const QString& aFailure)> aHandler);

private:
    struct TExpected
    {
        QString Words;
        THandler Handler;
    };
    static void Fail(const QString& aFailure);

    std::deque<TExpected> fExpected;
    QList<TkvPrompt> fPrompts;
};
