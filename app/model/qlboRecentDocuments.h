#pragma once

// How an editor puts a document on the shell's recent documents without
// knowing the shell: the shell installs the function; none without a shell.

#include <QString>

#include <functional>

using TqlRememberRecentDocument = std::function<void(const QString& aClassName, const QString& aDocumentID,
                                                     const QString& aNumber, const QString& aCustomerName,
                                                     const QString& aHint)>;

TqlRememberRecentDocument& qlRememberRecentDocument();
