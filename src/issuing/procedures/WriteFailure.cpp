#include "issuing/procedures/WriteFailure.h"

#include <cerrno>

#include "text/DisplayLanguage.h"

namespace {

struct Heading {
    int error;
    const char* text;
};

// The heading of a reason the operator can act on; any other is headed by the first.
const Heading Headings[] = {
    {0, "The files could not be written."},
    {ENOSPC, "The files could not be written: the disk is full."},
    {EDQUOT, "The files could not be written: the disk quota is used up."},
    {EFBIG, "The files could not be written: the file is too large."},
};

std::string HeadingOf(int error)
{
    for (const Heading& heading : Headings)
        if (heading.error == error)
            return Translate(heading.text);
    return Translate(Headings[0].text);
}

} // namespace

WriteFailure::WriteFailure(const FileWriter::Failure& failure)
    : std::runtime_error(HeadingOf(failure.error) + "\n" + failure.text)
{
}
