// Speed of the data object rules and of the certificate date codec.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "codec/CVDate.h"
#include "codec/CVExtensions.h"
#include "bytes/DataObject.h"
#include "bytes/NullStream.h"

namespace {

ByteString Filled(std::size_t size, std::uint8_t seed)
{
    ByteString value;
    // The cast wraps the values at 256: Filled(256, 2) runs from 2 to 255 and ends with 0 and 1.
    for (std::size_t i = 0; i < size; ++i)
        value.Append(static_cast<std::uint8_t>(seed + i));
    return value;
}

// An RSA certificate's shape: body with profile, references, a 2048-bit public key,
// holder authorization, two dates, then a signature; about 440 bytes.
ByteString CertificateShaped()
{
    // Built from the inside out, because an object's length can be written only once its value is
    // complete.
    const ByteString publicKey = EncodeDataObject(0x06, Filled(10, 1)) + EncodeDataObject(0x81, Filled(256, 2)) +
                                 EncodeDataObject(0x82, ByteString{0x01, 0x00, 0x01});
    const ByteString chat = EncodeDataObject(0x06, Filled(9, 3)) + EncodeDataObject(0x53, ByteString{0xC3});
    const ByteString body = EncodeDataObject(0x5F29, ByteString{0x00}) + EncodeDataObject(0x42, Filled(13, 4)) +
                            EncodeDataObject(0x7F49, publicKey) + EncodeDataObject(0x5F20, Filled(13, 5)) +
                            EncodeDataObject(0x7F4C, chat) + EncodeDataObject(0x5F25, Filled(6, 0)) +
                            EncodeDataObject(0x5F24, Filled(6, 0));
    return EncodeDataObject(0x7F21, EncodeDataObject(0x7F4E, body) + EncodeDataObject(0x5F37, Filled(64, 6)));
}

// Reads every data object of the buffer one after another, descending into the
// constructed ones (tags 0x7Fxx); returns the number read.
std::size_t ReadAll(ByteString buffer)
{
    // The parameter is a copy, which the reads use up, so the caller's buffer stays whole. The
    // loop ends because each successful read shortens the buffer.
    std::size_t count = 0;
    while (!buffer.empty()) {
        std::uint16_t tag = 0;
        std::uint32_t length = 0;
        ByteString value;
        ReadDataObject(buffer, tag, length, value);
        ++count;
        // 0x7F4E shifted right by 8 gives 0x7F, so its value is read as further objects. 0x5F29
        // gives 0x5F and 0x42 gives 0, so both count as single objects.
        if ((tag >> 8) == 0x7F)
            count += ReadAll(value);
    }
    return count;
}

void BM_EncodeLength(benchmark::State& state)
{
    std::uint32_t length = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(EncodeLength(length));
        // The mask keeps lengths below 131072: 131071 + 97 wraps to 96. As 97 is odd, the sequence
        // passes through every value in that range before it repeats.
        length = (length + 97) & 0x1FFFF;
    }
}
BENCHMARK(BM_EncodeLength);

void BM_ReadDataObjectCertificate(benchmark::State& state)
{
    const ByteString certificate = CertificateShaped();
    std::size_t objects = 0;
    for (auto _ : state) {
        // The time includes copying the certificate into the parameter. The result is 15 objects:
        // 3 for the outer object, body and signature, 7 in the body, 3 in the public key and 2 in
        // the authorization.
        objects = ReadAll(certificate);
        benchmark::DoNotOptimize(objects);
    }
    // Lets the report show throughput in bytes per second beside the time.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * certificate.size()));
    state.counters["bytes"] = static_cast<double>(certificate.size());
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_ReadDataObjectCertificate);

// Count one-byte data objects (tag 0x80) one after another, as a hostile body may hold them.
ByteString ManyObjects(std::int64_t count)
{
    ByteString body;
    for (std::int64_t i = 0; i < count; ++i)
        body.Append(EncodeDataObject(0x80, ByteString{static_cast<std::uint8_t>(i)}));
    return body;
}

// Reading a body of many data objects costs the same per object however many follow it.
void BM_ReadManyDataObjects(benchmark::State& state)
{
    const ByteString body = ManyObjects(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadAll(body));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_ReadManyDataObjects)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(40000)->Unit(benchmark::kMillisecond);

// Certificate extensions of many templates, each with its object identifier and one object.
void BM_DecodeManyExtensions(benchmark::State& state)
{
    const ByteString oid = EncodeDataObject(0x06, CertificateDescriptionOid());
    ByteString extensions;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        extensions.Append(EncodeDataObject(0x73, oid + EncodeDataObject(0x80, ByteString{0x01})));
    NullStream trace;
    CCVExtensions decoded(trace);
    for (auto _ : state) {
        decoded.Decode(extensions);
        benchmark::DoNotOptimize(decoded.IsEmpty());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["bytes"] = static_cast<double>(extensions.size());
}
BENCHMARK(BM_DecodeManyExtensions)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_CVDateEncode(benchmark::State& state)
{
    NullStream trace;
    CCVDate date(trace);
    date.SetDate(1268000000); // 7 March 2010
    for (auto _ : state)
        benchmark::DoNotOptimize(date.Encode());
}
BENCHMARK(BM_CVDateEncode);

void BM_CVDateDecode(benchmark::State& state)
{
    NullStream trace;
    CCVDate date(trace);
    // One decimal digit per byte, as year, month and day: 10, 03, 07 is 7 March 2010, the day the
    // encoding benchmark uses.
    const ByteString value{0x01, 0x00, 0x00, 0x03, 0x00, 0x07};
    for (auto _ : state) {
        date.Decode(value);
        benchmark::DoNotOptimize(date.GetDate());
    }
}
BENCHMARK(BM_CVDateDecode);

} // namespace
