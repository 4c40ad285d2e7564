/*
 * Checks that secret bytes are wiped when their buffer is released. Each test notes a live
 * buffer's address and size in a FreedBuffer, releases the buffer through the SecretBytes that
 * owns it, then asks whether it was freed wiped.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "support/FreedBuffer.h"
#include "bytes/SecretBytes.h"

namespace {

const std::string KeyText = "a private key's DER, as a stand-in";

SecretBytes Secret()
{
    return SecretBytes(reinterpret_cast<const std::uint8_t*>(KeyText.data()), KeyText.size());
}

} // namespace

// Every way a buffer of secret bytes is let go hands it back wiped; a move hands over the
// buffer itself, so that the bytes are never left behind in another.
TEST(SecretBytes, EveryBufferIsWipedWhenItIsLetGo)
{
    const struct {
        const char* name;
        // Taking the optional by reference lets a case end the object's life with reset() while
        // the loop carries on.
        std::function<void(std::optional<SecretBytes>&)> letGo;
    } cases[] = {
        {"destroyed", [](std::optional<SecretBytes>& secret) { secret.reset(); }},
        {"cleared", [](std::optional<SecretBytes>& secret) { secret->Clear(); }},
        {"replaced by a move", [](std::optional<SecretBytes>& secret) { *secret = Secret(); }},
        {"moved into another that is destroyed",
         [](std::optional<SecretBytes>& secret) { SecretBytes taken(std::move(*secret)); }},
        {"moved into another that is replaced",
         [](std::optional<SecretBytes>& secret) {
             SecretBytes taken;
             taken = std::move(*secret);
             // The buffer belongs to taken by now, so this assignment has to release it.
             taken = SecretBytes();
         }},
    };
    for (const auto& c : cases) {
        std::optional<SecretBytes> secret = Secret();
        ASSERT_EQ(secret->View(), KeyText);
        // Must come before letGo: after reset() there is no object left to ask for its address.
        FreedBuffer buffer(secret->data(), secret->size());
        c.letGo(secret);
        EXPECT_TRUE(buffer.FreedWiped()) << c.name;
    }
}

TEST(SecretBytes, DuplicateIsASecondWipingBuffer)
{
    const SecretBytes secret = Secret();
    SecretBytes copy = secret.Duplicate();
    EXPECT_EQ(copy.View(), KeyText);
    // Equal contents would also hold for two objects sharing one buffer; differing addresses rule
    // that out.
    EXPECT_NE(copy.data(), secret.data());
    FreedBuffer buffer(copy.data(), copy.size());
    copy.Clear();
    EXPECT_TRUE(buffer.FreedWiped());
    EXPECT_EQ(secret.View(), KeyText);
}
