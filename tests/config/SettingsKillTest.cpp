/*
 * Checks that a settings save is atomic against the death of its process. A child saves numbered
 * settings without pause, and the parent kills it after a random delay and then loads what is on
 * disk. The serial number in the file tells which save it came from, and the whole file has to
 * equal that save made undisturbed in a second directory. This repeats until the kill count or the
 * time limit is reached, each child going on from the number found last.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <random>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "StateFields.h"
#include "FileText.h"
#include "config/Settings.h"

namespace {

// Whichever limit is reached first ends the run, so a slow machine makes fewer kills instead of
// running longer.
constexpr int MaxKills = 300;
constexpr auto MaxDuration = std::chrono::seconds(20);

// The n-th settings of the run: every value changes with n, texts change their length.
IssuingState Numbered(std::uint32_t n)
{
    const std::string number = std::to_string(n);
    IssuingState s = DefaultIssuingState(1700000000 + 86400 * static_cast<std::int64_t>(n));
    s.CVCA.Algorithm = AlgorithmIndex{static_cast<int>(n % 7)};
    s.CVCA.AccessDG3 = n % 2 == 0;
    s.CVCA.MnemonicKey = "CA" + number;
    // The parent reads this number back to learn which save the file holds, so it has to be n
    // itself. The other fields then show whether the rest belongs to the same save.
    s.CVCA.SerialNumber = n;
    // The run of letters grows from 0 to 39 and starts again: n = 41 gives one c here and 18
    // letters d in the DV path. A mix of an old and a new file would therefore not line up.
    s.CVCA.PrivateKeyFile = "C:\\keys\\" + std::string(n % 40, 'c') + ".pkcs8";
    s.DV.EffectiveDate = s.CVCA.EffectiveDate;
    s.DV.ExpiryDate = s.CVCA.ExpiryDate + 1;
    s.DV.MnemonicKey = "DV #" + number;
    s.DV.SerialNumber = n + 1;
    s.DV.PrivateKeyFile = "/keys/" + std::string(n % 23, 'd') + ".pkcs8";
    s.NextDV.SerialNumber = n + 2;
    // 432000 is five days in seconds, so the next DV starts five days before this one expires.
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
    TemporaryDirectory dir;
    TemporaryDirectory reference;
    ASSERT_TRUE(SaveSettings(Numbered(0), dir.Path()));
    // Both directories start from the same save, so their files begin with the same lines in the
    // same order and can be compared byte for byte later.
    ASSERT_TRUE(SaveSettings(Numbered(0), reference.Path()));
    std::map<std::uint32_t, std::string> expected;
    // Saves number n in the reference directory on first use and keeps the text. The file there is
    // overwritten by the next number, so the text is read at once.
    const auto expectedFile = [&](std::uint32_t n) -> const std::string& {
        auto found = expected.find(n);
        if (found == expected.end()) {
            SaveSettings(Numbered(n), reference.Path());
            found = expected.emplace(n, ReadText(reference / "halvern.conf")).first;
        }
        return found->second;
    };

    // Kills fall anywhere in two saves of a child, however long a save takes here.
    const auto before = std::chrono::steady_clock::now();
    // Numbers 1 to 5 are not cached yet, so each call does a real save, and the time divided by
    // five is the average for one.
    for (std::uint32_t n = 1; n <= 5; ++n)
        expectedFile(n);
    const auto saveUs = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - before).count() / 5;
    // Printed with failures and in the summary, so that the same delays can be drawn again.
    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delayUs(0, 2 * saveUs);
    const auto end = std::chrono::steady_clock::now() + MaxDuration;
    std::uint32_t last = 0;
    int kills = 0;
    int changed = 0;
    while (kills < MaxKills && std::chrono::steady_clock::now() < end) {
        // The child sends one byte once its first save is complete; the parent waits for it before
        // the delay starts.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // A fresh process is slow in its first save; the random moments fall in later ones.
            SaveSettings(Numbered(last + 1), dir.Path());
            const char started = 1;
            // _exit leaves without running the exit handlers and buffered output that the child
            // inherited from the test process.
            if (::write(ready[1], &started, 1) != 1)
                ::_exit(1);
            // Has no end of its own, so the child does not return into the test code; the signal
            // stops it.
            for (std::uint32_t n = last + 2;; ++n)
                SaveSettings(Numbered(n), dir.Path());
        }
        char started = 0;
        const bool childStarted = ::read(ready[0], &started, 1) == 1;
        ::close(ready[0]);
        ::close(ready[1]);
        ::usleep(static_cast<useconds_t>(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Once the child is reaped it can no longer write, so the file is stable from here on. The
        // start is checked after this, so that a failure leaves no child running.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(childStarted);
        ++kills;

        IssuingState loaded = DefaultIssuingState(0);
        LoadSettings(loaded, dir.Path());
        const std::uint32_t n = loaded.CVCA.SerialNumber;
        // The child reported save last + 1 as complete, so at least that one must be there. With
        // last = 7 and a kill during save 10, the file may hold 9 or 10, but not 7.
        ASSERT_GT(n, last) << "the save before the signal is lost; seed " << seed << ", kill " << kills;
        ASSERT_EQ(StateFields(loaded), StateFields(Numbered(n))) << "seed " << seed << ", kill " << kills;
        ASSERT_EQ(ReadText(dir / "halvern.conf"), expectedFile(n)) << "seed " << seed << ", kill " << kills;
        // Counts the kills that came after at least one more complete save, a sign that the delays
        // reach beyond the first.
        changed += n > last + 1 ? 1 : 0;
        last = n;
    }
    // One entry is the settings file itself. A killed save may leave its temporary file behind;
    // that is reported, not treated as a failure.
    const std::size_t leftovers = dir.Entries().size() - 1;
    std::printf("kills %d, saves completed %u, kills after a further save %d, temporary files left %zu, "
                "save %ld us, seed %u\n",
                kills, last, changed, leftovers, static_cast<long>(saveUs), seed);
    RecordProperty("kills", kills);
    RecordProperty("temporary_files_left", static_cast<int>(leftovers));
}

} // namespace
