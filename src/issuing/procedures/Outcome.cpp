/*
 * Finds the string table id of a kind's failure message by scanning a small table.
 */
#include "issuing/procedures/Outcome.h"

#include "issuing/display/StringTable.h"

namespace {

struct FailureMessage {
    IssueKind kind;
    int messageId;
};

const FailureMessage FailureMessages[] = {
    {IssueKind::CVCA, IDS_CVCA_GENERATE_FAILED},
    {IssueKind::Link, IDS_LINK_GENERATE_FAILED},
    {IssueKind::DV, IDS_DV_GENERATE_FAILED},
    {IssueKind::IS, IDS_IS_GENERATE_FAILED},
};

} // namespace

int GenerateFailureMessage(IssueKind kind)
{
    for (const FailureMessage& entry : FailureMessages)
        if (entry.kind == kind)
            return entry.messageId;
    // A kind without a row gets the CVCA message, so a new kind needs a row to show its own.
    return IDS_CVCA_GENERATE_FAILED;
}
