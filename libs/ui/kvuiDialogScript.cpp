/*
 * Holds the expected prompts in a queue and answers the dialog service from its front. Each prompt
 * takes one expectation off, matching or not, so a wrong prompt does not shift the answers after
 * it. Failures, including the expectations left over at destruction, go to one handler shared by
 * all scripts.
 */
#include "kvuiDialogScript.h"

#include <QDebug>

#include <utility>

namespace {
std::function<void(const QString&)> gFailureHandler;
}

TkvDialogScript::TkvDialogScript()
{
    if (DialogService)
        DialogService->InstallResponder(this);
}

TkvDialogScript::~TkvDialogScript()
{
    // Leaves the service before reporting, so a prompt raised by the failure handler no longer
    // comes here.
    if (DialogService)
        DialogService->RemoveResponder(this);
    for (const TExpected& e : fExpected)
        Fail(QStringLiteral("expected prompt \"%1\" never came").arg(e.Words));
}

TkvDialogScript& TkvDialogScript::Expect(const QString& aWords, const TkvPromptAnswer& aAnswer)
{
    return Expect(aWords, [aAnswer](const TkvPrompt&) { return aAnswer; });
}

TkvDialogScript& TkvDialogScript::Expect(const QString& aWords, int aModalResult)
{
    return Expect(aWords, TkvPromptAnswer::Result(aModalResult));
}

TkvDialogScript& TkvDialogScript::Expect(const QString& aWords, THandler aHandler)
{
    // Words are matched as the service shows them.
    fExpected.push_back({kvLineBreaks(aWords), std::move(aHandler)});
    return *this;
}

TkvPromptAnswer TkvDialogScript::Answer(const TkvPrompt& aPrompt)
{
    fPrompts.append(aPrompt);
    const QString words = Words(aPrompt);
    // A prompt beyond the script is cancelled instead of waiting for a user.
    if (fExpected.empty()) {
        Fail(QStringLiteral("unexpected prompt \"%1\"").arg(words));
        return TkvPromptAnswer::Result(mrCancel);
    }
    // Taken off before the handler runs, so a prompt raised inside the handler meets the next
    // expectation.
    const TExpected expected = std::move(fExpected.front());
    fExpected.pop_front();
    if (!expected.Words.isEmpty() && expected.Words != words)
        Fail(QStringLiteral("expected prompt \"%1\" but got \"%2\"").arg(expected.Words, words));
    return expected.Handler(aPrompt);
}

QString TkvDialogScript::Words(const TkvPrompt& aPrompt)
{
    return aPrompt.Text.isEmpty() ? aPrompt.Title : aPrompt.Text;
}

std::function<void(const QString&)> TkvDialogScript::SetFailureHandler(std::function<void(const QString&)> aHandler)
{
    return std::exchange(gFailureHandler, std::move(aHandler));
}

void TkvDialogScript::Fail(const QString& aFailure)
{
    if (gFailureHandler)
        gFailureHandler(aFailure);
    else
        qWarning("%s", qUtf8Printable(aFailure));
}
