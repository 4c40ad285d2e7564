#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <random>
#include <tuple>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TempDir.h"
#include "config/Settings.h"

namespace {

constexpr int MaxKills = 300;
constexpr auto MaxDuration = std::chrono::seconds(20);

auto Fields(const IssuingState& s)
{
    return std::tie(s.CVCA.KeySize, s.CVCA.Algorithm, s.CVCA.EffectiveDate, s.CVCA.ExpiryDate, s.CVCA.AccessDG3,
                    s.CVCA.AccessDG4, s.CVCA.CountryCode, s.CVCA.MnemonicKey, s.CVCA.SerialNumber,
                    s.CVCA.PrivateKeyFile, s.DV.EffectiveDate, s.DV.ExpiryDate, s.DV.AccessDG3, s.DV.AccessDG4,
                    s.DV.CountryCode, s.DV.MnemonicKey, s.DV.SerialNumber, s.DV.PrivateKeyFile,
                    s.NextDV.EffectiveDate, s.NextDV.ExpiryDate, s.NextDV.CountryCode, s.NextDV.MnemonicKey,
                    s.NextDV.SerialNumber, s.IS.EffectiveDate, s.IS.ExpiryDate, s.IS.AccessDG3, s.IS.AccessDG4,
                    s.IS.CountryCode, s.IS.MnemonicKey, s.IS.SerialNumber, s.IS.PrivateKeyFile);
}

// The n-th settings of the run: every value changes with n, texts change their length.
IssuingState Numbered(std::uint32_t n)
{
    const std::string number = std::to_string(n);
    IssuingState s = DefaultIssuingState(1700000000 + 86400 * static_cast<std::int64_t>(n));
    s.CVCA.Algorithm = static_cast<int>(n % 7);
    s.CVCA.AccessDG3 = n % 2 == 0;
    s.CVCA.MnemonicKey = "CA" + number;
    s.CVCA.SerialNumber = n;
    s.CVCA.PrivateKeyFile = "C:\\keys\\" + std::string(n % 40, 'c') + ".pkcs8";
    s.DV.EffectiveDate = s.CVCA.EffectiveDate;
    s.DV.ExpiryDate = s.CVCA.ExpiryDate + 1;
    s.DV.MnemonicKey = "DV #" + number;
    s.DV.SerialNumber = n + 1;
    s.DV.PrivateKeyFile = "/keys/" + std::string(n % 23, 'd') + ".pkcs8";
    s.NextDV.SerialNumber = n + 2;
    s.NextDV.EffectiveDate = s.DV.ExpiryDate - 432000;
    s.IS.AccessDG4 = n % 3 == 0;
    s.IS.MnemonicKey = " IS " + number;
    s.IS.SerialNumber = n + 3;
    s.IS.PrivateKeyFile = "/keys/is" + number + ".pkcs8";
    return s;
}

// A saving process killed at random moments never leaves anything but the complete file of
// one of its saves: the previous one or the one it was writing.
TEST(SettingsKill, KilledSaveLeavesOldOrNewCompleteFile)
{
    TempDir dir;
    TempDir reference;
    ASSERT_TRUE(SaveSettings(Numbered(0), dir.Path()));
    ASSERT_TRUE(SaveSettings(Numbered(0), reference.Path()));
    std::map<std::uint32_t, std::string> expected;
    const auto expectedFile = [&](std::uint32_t n) -> const std::string& {
        auto found = expected.find(n);
        if (found == expected.end()) {
            SaveSettings(Numbered(n), reference.Path());
            found = expected.emplace(n, ReadText(reference / "halvern.conf")).first;
        }
        return found->second;
    };

    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 40000);
    const auto end = std::chrono::steady_clock::now() + MaxDuration;
    std::uint32_t last = 0;
    int kills = 0;
    int changed = 0;
    while (kills < MaxKills && std::chrono::steady_clock::now() < end) {
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (std::uint32_t n = last + 1;; ++n)
                SaveSettings(Numbered(n), dir.Path());
        }
        ::usleep(static_cast<useconds_t>(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ++kills;

        IssuingState loaded = DefaultIssuingState(0);
        LoadSettings(loaded, dir.Path());
        const std::uint32_t n = loaded.CVCA.SerialNumber;
        ASSERT_GE(n, last) << "seed " << seed << ", kill " << kills;
        ASSERT_EQ(Fields(loaded), Fields(Numbered(n))) << "seed " << seed << ", kill " << kills;
        ASSERT_EQ(ReadText(dir / "halvern.conf"), expectedFile(n)) << "seed " << seed << ", kill " << kills;
        changed += n != last ? 1 : 0;
        last = n;
    }
    const std::size_t leftovers = dir.Entries().size() - 1;
    std::printf("kills %d, saves completed %u, kills after progress %d, temporary files left %zu, seed %u\n", kills,
                last, changed, leftovers, seed);
    RecordProperty("kills", kills);
    RecordProperty("temporary_files_left", static_cast<int>(leftovers));
    EXPECT_GE(kills, 100);
    EXPECT_GT(changed, 0);
}

} // namespace
