/*
 * Holds the one process-wide function slot, empty until something is assigned.
 */
#include "qlboRecentDocuments.h"

TqlRememberRecentDocument& qlRememberRecentDocument()
{
    static TqlRememberRecentDocument remember;
    return remember;
}
