/*
 * Exercises the storage of asynchronous exchanges as audit entries of a register. The tests write
 * through AsyncRecords in the order request, decision, callback, or put raw event text straight
 * into the register, and then have Read rebuild the exchanges or throw. The id returned by
 * AddRequest is stored in the exchange before any later entry is added, since it ties decisions
 * and callbacks to their request. Each test works on registers of its own, so nothing carries over
 * between them.
 */
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "online/AsyncExchange.h"

namespace {

// The checks text deliberately holds "cn=", a colon and "; ", the marks used by the entry's own
// fields, so reading it back unchanged shows that free text is kept apart from them. The id and
// commonName are left for the test to set.
AsyncExchange Exchange(const std::string& chr)
{
    AsyncExchange exchange;
    exchange.chr = chr;
    exchange.service = ServiceKind::CVCA;
    exchange.fingerprint = "ab";
    exchange.messageId = "m-1";
    exchange.responseUrl = "https://127.0.0.1:9/cvca";
    exchange.requestFile = "received-0123456789abcdef.cvreq";
    exchange.checks = "cn=dv: waits; for an operator";
    return exchange;
}

} // namespace

// The exchanges come back from the register's audit entries with their decisions and
// callbacks, as they were recorded, and through a register written and read again.
TEST(AsyncRecords, ReadBackTheExchangesStepByStep)
{
    Register entries = Register::FromImage("", "register");
    const RegisterStamp stamp{1, "operator"};
    AsyncExchange first = Exchange("DEDVNORTH1");
    first.id = AsyncRecords::AddRequest(entries, stamp, first);
    AsyncExchange second = Exchange("DEDVSOUTH1");
    // An empty message id must come back empty, without disturbing the fields around it.
    second.messageId = "";
    second.id = AsyncRecords::AddRequest(entries, stamp, second);
    AsyncRecords::AddDecision(entries, stamp, first, true, "approved (by operator)");
    // Two callbacks for one exchange: the failure leaves it open and the later answer settles it,
    // so below it reads as delivered and no longer outstanding.
    AsyncRecords::AddCallback(entries, stamp, first, CallbackOutcome::Failed, "not sent: refused");
    AsyncRecords::AddCallback(entries, stamp, first, CallbackOutcome::Answered, "answered ok_received_correctly");

    // Going through Image and FromImage makes the test cover the written form too, not just the
    // entries in memory.
    const std::vector<AsyncExchange> read =
        AsyncRecords::Read(Register::FromImage(entries.Image(), "register"));
    // ASSERT stops the test here, as the indexing below would run past the end of a shorter
    // vector.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].id, first.id);
    EXPECT_EQ(read[0].chr, "DEDVNORTH1");
    EXPECT_TRUE(read[0].service == ServiceKind::CVCA);
    EXPECT_EQ(read[0].messageId, "m-1");
    EXPECT_EQ(read[0].responseUrl, first.responseUrl);
    EXPECT_EQ(read[0].requestFile, first.requestFile);
    EXPECT_EQ(read[0].checks, first.checks);
    EXPECT_TRUE(read[0].state == AsyncExchange::State::Approved);
    EXPECT_EQ(read[0].decision, "approved (by operator)");
    EXPECT_TRUE(read[0].delivered);
    EXPECT_FALSE(read[0].Outstanding());
    EXPECT_EQ(read[1].messageId, "");
    EXPECT_TRUE(read[1].state == AsyncExchange::State::Pending);
    // A pending exchange is not outstanding either: it has no decision to send yet.
    EXPECT_FALSE(read[1].Outstanding());
    EXPECT_EQ(AsyncRecords::Find(entries, second.id)->chr, "DEDVSOUTH1");
    // An id that no request got gives an empty result from Find, not an exception.
    EXPECT_FALSE(AsyncRecords::Find(entries, 999));
}

// The client's common name comes back for the policy's callback check when a "cn=" entry can
// name it (one with a blank or a "; " would break the entry, so it is not kept); a refused
// callback ends the exchange, a failed one leaves it outstanding.
TEST(AsyncRecords, KeepTheNameForTheCallbackCheckAndEndARefusedCallback)
{
    const struct {
        const char* commonName;
        const char* kept;
        CallbackOutcome outcome;
        bool outstanding;
    } cases[] = {
        {"dv-north@example.org", "dv-north@example.org", CallbackOutcome::Refused, false},
        {"dv north; url=https://evil/cvca", "", CallbackOutcome::Failed, true},
        {"", "", CallbackOutcome::Refused, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.commonName);
        Register entries = Register::FromImage("", "register");
        AsyncExchange exchange = Exchange("DEDVNORTH1");
        exchange.commonName = row.commonName;
        exchange.id = AsyncRecords::AddRequest(entries, {1, "u"}, exchange);
        AsyncRecords::AddDecision(entries, {1, "u"}, exchange, true, "approved");
        AsyncRecords::AddCallback(entries, {1, "u"}, exchange, row.outcome, "not sent");
        const std::vector<AsyncExchange> read = AsyncRecords::Read(Register::FromImage(entries.Image(), "register"));
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].commonName, row.kept);
        // The second row's name carries its own "url=" text; the callback address must still be
        // the one recorded with the request.
        EXPECT_EQ(read[0].responseUrl, exchange.responseUrl);
        EXPECT_EQ(read[0].refused, row.outcome == CallbackOutcome::Refused);
        EXPECT_EQ(read[0].Outstanding(), row.outstanding);
    }
}

// Entries of an exchange that do not read as the program writes them stop the reading.
TEST(AsyncRecords, RefuseEntriesThatDoNotRead)
{
    // The request rows lack the file, name an unknown service, put a path before the file name,
    // use capital hex digits, or repeat a field. The others refer to request 99, which was never
    // added, or give an id that is no number.
    const struct {
        const char* event;
        const char* detail;
    } cases[] = {
        {"asynchronous request", "service=dv sha256=ab message=m url=u; no file"},
        {"asynchronous request", "service=ca sha256=ab message=m url=u file=received-0123456789abcdef.cvreq; checks"},
        {"asynchronous request", "service=dv sha256=ab message=m url=u file=../../etc/received-0123456789abcdef.cvreq; x"},
        {"asynchronous request", "service=dv sha256=ab message=m url=u file=received-0123456789ABCDEF.cvreq; x"},
        {"asynchronous request", "service=dv service=dv sha256=ab message=m url=u file=f; checks"},
        {"asynchronous decision", "request=99 decision=approved; nobody asked"},
        {"asynchronous decision", "request=x1 decision=approved; no number"},
        {"callback", "request=99 outcome=answered; no request"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.detail);
        Register entries = Register::FromImage("", "register");
        // AddEvent takes the text as it stands, which lets the test store entries that AddRequest
        // and its companions would not write.
        entries.AddEvent({1, "u"}, row.event, "DEDV1", row.detail);
        EXPECT_THROW(AsyncRecords::Read(entries), std::runtime_error);
    }
    Register twice = Register::FromImage("", "register");
    AsyncExchange exchange = Exchange("DEDV1");
    exchange.id = AsyncRecords::AddRequest(twice, {1, "u"}, exchange);
    AsyncRecords::AddDecision(twice, {1, "u"}, exchange, true, "approved");
    // The second decision is accepted when written; the contradiction only surfaces in Read, which
    // must throw and not pick one of the two.
    AsyncRecords::AddDecision(twice, {1, "u"}, exchange, false, "declined");
    EXPECT_THROW(AsyncRecords::Read(twice), std::runtime_error);
}
