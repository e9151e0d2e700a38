// The file rules both stores share: what a start-up read that failed protects, what a
// save keeps before it replaces a file, and the leftovers of a save that was cut short.
// Real files in a throwaway folder; a fake reader stands in for the failures that
// cannot be made on every platform (a sharing violation, a denied read as root).
#include "core/config/StoreFile.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using Core::FileProblem;
using LoadResult = Core::StoreFile::LoadResult;
using StoreTest::ReadBytes;
using StoreTest::TempFolder;
using StoreTest::WriteBytes;

// The two texts differ in one value, so comparing a file's bytes with either shows which one a
// save left on disk.
const std::string kUserText = "{\r\n    \"autoStart\": true\r\n}";
const std::string kNewText = "{\r\n    \"autoStart\": false\r\n}";

// Answers `problem` to the first `failures` reads (-1: to every read), then reads for real.
struct FakeReader {
    FileProblem problem = FileProblem::None;
    // Reads to fail before real reads begin: 0 passes every read through, -1 fails them all, and 3
    // fails calls 1 to 3 and reads for real from call 4.
    int failures = 0;
    // Counts every call, failed or not, so a test can check how often Load and Save went to the
    // disk.
    int calls = 0;
};

// The closure shares ownership of `fake`, so the test can still change or inspect the counters
// after the reader is installed.
Core::StoreFile::Reader Install(const std::shared_ptr<FakeReader>& fake) {
    return [fake](const std::wstring& path, std::string& bytes, std::uint64_t maxBytes) {
        ++fake->calls;
        // `calls` is raised before this check, so with `failures` at 2 the first and second calls
        // fail and the third reads.
        if (fake->failures < 0 || fake->calls <= fake->failures) {
            // A failed read hands back no bytes, which matches the empty result that Load is
            // expected to give for it.
            bytes.clear();
            Core::FileResult r;
            r.problem = fake->problem;
            r.step = "open";
            // The "other error" case expects this number in its message, "(error 5)".
            r.systemError = 5;
            return r;
        }
        return Core::ReadFileBytes(path, bytes, maxBytes);
    };
}

// Each test starts with kUserText in config.json. The StoreFile uses the real reader until
// FailReads replaces it.
class StoreFileTest : public ::testing::Test {
protected:
    StoreFileTest() { WriteBytes(temp.File("config.json"), kUserText); }
    // Overwrites the shared FakeReader in place rather than making a new one, so the counts a test
    // reads later come from the closure that is installed here.
    void FailReads(FileProblem problem, int failures) {
        *fake = FakeReader{problem, failures, 0};
        file.read = Install(fake);
    }
    std::string OnDisk(const char* name = "config.json") const { return ReadBytes(temp.File(name)); }
    std::string Others() const { return StoreTest::OtherEntries(temp.Path(), {"config.json"}); }

    TempFolder temp;
    Core::StoreFile file{L"config.json"};
    std::shared_ptr<FakeReader> fake = std::make_shared<FakeReader>();
};

TEST(StoreFileLoad, OnlyAMissingFileMayBeReplacedUnread) {
    const struct {
        const char* label;
        FileProblem problem;
        int failures;
        LoadResult expected;
        const char* saveFailure; // nullptr: the save writes
    } cases[] = {
        {"not found", FileProblem::NotFound, -1, LoadResult::Missing, nullptr},
        {"denied", FileProblem::Denied, -1, LoadResult::Unreadable, "Access to config.json was denied"},
        {"held throughout", FileProblem::Busy, -1, LoadResult::Unreadable,
         "config.json is in use by another program"},
        {"other error", FileProblem::Other, -1, LoadResult::Unreadable, "config.json: open failed (error 5)"},
        {"held for a moment", FileProblem::Busy, 3, LoadResult::Read, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder temp;
        WriteBytes(temp.File("config.json"), kUserText);
        // Each case gets its own folder, fake and StoreFile, so neither counts nor protection
        // carry over from the previous case.
        auto fake = std::make_shared<FakeReader>(FakeReader{c.problem, c.failures, 0});
        Core::StoreFile file(L"config.json");
        file.read = Install(fake);
        // Leaves room for the repeated reads the Busy cases count, and lets "held for a moment"
        // outlast its three failures.
        file.busyWaitMs = 400;
        std::string bytes;
        EXPECT_EQ(file.Load(temp.Folder(), bytes), c.expected);
        EXPECT_EQ(bytes, c.expected == LoadResult::Read ? kUserText : "");
        if (c.problem == FileProblem::Busy)
            EXPECT_GT(fake->calls, 2) << "a held file is read again";
        else
            EXPECT_EQ(fake->calls, 1) << "only a held file is worth waiting for";

        // The save shows what the load decided. After Missing or Read it writes. After Unreadable
        // the fake still fails the save's own read, so the save refuses, and the reason names the
        // file.
        const bool wrote = file.Save(temp.Folder(), kNewText, Core::SaveWait::No);
        EXPECT_EQ(wrote, c.saveFailure == nullptr);
        EXPECT_EQ(ReadBytes(temp.File("config.json")), wrote ? kNewText : kUserText);
        EXPECT_EQ(file.FailureReason(), c.saveFailure ? c.saveFailure : "");
        EXPECT_EQ(StoreTest::OtherEntries(temp.Path(), {"config.json"}), "") << "no .bad, no temporary file";
    }
}

// The parent "offline" does not exist, so the last level cannot be created. Load then cannot tell
// a missing file from one it cannot reach, and both calls keep away from it.
TEST_F(StoreFileTest, FolderThatCannotBeMadeProtectsTheFileBehindIt) {
    // Only the last level is created: a parent out of reach (a roaming folder at logon)
    // makes "not found" say nothing about the file.
    TempFolder other;
    const std::wstring unreachable = (other.Base() / "offline" / "Quorvane").wstring();
    std::string bytes;
    EXPECT_EQ(file.Load(unreachable, bytes), LoadResult::Unreadable);
    EXPECT_FALSE(file.Save(unreachable, kNewText, Core::SaveWait::No));
    EXPECT_EQ(file.FailureReason(), "The settings folder cannot be reached");
}

TEST_F(StoreFileTest, UnreadFileIsKeptAsBadOnceASaveCanReadIt) {
    // Call 1 is Load and call 2 is the first Save's check, so both fail. Call 3, in the second
    // Save, succeeds and lets the file be copied to .bad and replaced.
    FailReads(FileProblem::Denied, 2);
    std::string bytes;
    ASSERT_EQ(file.Load(temp.Folder(), bytes), LoadResult::Unreadable);
    EXPECT_FALSE(file.Save(temp.Folder(), kNewText, Core::SaveWait::No)) << "still unreadable";
    EXPECT_EQ(OnDisk(), kUserText);

    EXPECT_TRUE(file.Save(temp.Folder(), kNewText, Core::SaveWait::No));
    EXPECT_EQ(OnDisk("config.json.bad"), kUserText);
    EXPECT_EQ(OnDisk(), kNewText);
    EXPECT_EQ(file.FailureReason(), "");
    EXPECT_EQ(file.TakeNote(), "");

    EXPECT_TRUE(file.Save(temp.Folder(), kUserText, Core::SaveWait::No));
    EXPECT_EQ(OnDisk("config.json.bad"), kUserText) << "kept once, not again";
    // Once the file has been copied and replaced it is no longer protected, so the third Save
    // writes without reading, and the count stays at 3.
    EXPECT_EQ(fake->calls, 3) << "a save reads the file only while it is protected";
}

TEST_F(StoreFileTest, UnreadFileStaysWhileNoCopyOfItCanBeMade) {
    // A single failure with no busy wait makes Load report Unreadable without retrying.
    FailReads(FileProblem::Busy, 1);
    file.busyWaitMs = 0;
    // Writing "inside" creates a folder named config.json.bad, which stands where the copy would
    // go.
    WriteBytes(temp.File("config.json.bad") / "inside", "a folder in the copy's place");
    std::string bytes;
    ASSERT_EQ(file.Load(temp.Folder(), bytes), LoadResult::Unreadable);
    // Two rounds show that a failed copy does not lift the protection: each save refuses again and
    // reports the .bad path.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(file.Save(temp.Folder(), kNewText, Core::SaveWait::No));
        EXPECT_EQ(OnDisk(), kUserText);
        EXPECT_NE(file.FailureReason().find("config.json.bad"), std::string::npos) << file.FailureReason();
    }
}

// Unlike an unread file, a rejected file has already been read. A failed copy is reported once as
// a note, and saving goes on.
TEST_F(StoreFileTest, RejectedFileIsCopiedOnceAndSavesGoOnWhenTheCopyFails) {
    WriteBytes(temp.File("config.json.bad") / "inside", "a folder in the copy's place");
    std::string bytes;
    ASSERT_EQ(file.Load(temp.Folder(), bytes), LoadResult::Read);
    file.Reject();

    EXPECT_TRUE(file.Save(temp.Folder(), kNewText, Core::SaveWait::No));
    EXPECT_EQ(OnDisk(), kNewText);
    EXPECT_EQ(file.TakeNote(), "Access to config.json.bad was denied");
    EXPECT_EQ(file.TakeNote(), "") << "told once";

    EXPECT_TRUE(file.Save(temp.Folder(), kUserText, Core::SaveWait::No));
    EXPECT_EQ(OnDisk(), kUserText);
    EXPECT_EQ(file.TakeNote(), "") << "the copy is not tried again";
    EXPECT_EQ(file.FailureReason(), "");
}

TEST_F(StoreFileTest, OversizedFileIsMovedAsideWithoutBeingRead) {
    // Two bytes past 2 MiB, which is over the size the store accepts.
    const std::string big = "[" + std::string(2 * 1024 * 1024, ' ') + "]";
    WriteBytes(temp.File("config.json"), big);
    size_t largestRead = 0;
    // The wrapper records the largest buffer any read filled, so the test can prove the content
    // was never read.
    file.read = [&largestRead](const std::wstring& path, std::string& bytes, std::uint64_t maxBytes) {
        const Core::FileResult r = Core::ReadFileBytes(path, bytes, maxBytes);
        largestRead = std::max(largestRead, bytes.size());
        return r;
    };
    std::string bytes;
    EXPECT_EQ(file.Load(temp.Folder(), bytes), LoadResult::TooLarge);
    // EXPECT_TRUE on a comparison keeps a failure from printing 2 MiB of spaces.
    EXPECT_TRUE(OnDisk() == big) << "loading changes nothing";

    EXPECT_TRUE(file.Save(temp.Folder(), kNewText, Core::SaveWait::No));
    // Still 0 after the save: the oversized file was moved to .bad, not read and rewritten.
    EXPECT_EQ(largestRead, 0u);
    EXPECT_TRUE(OnDisk("config.json.bad") == big);
    EXPECT_EQ(OnDisk(), kNewText);
}

TEST_F(StoreFileTest, LoadRemovesWhatASaveCutShortLeft) {
    // The "<name>.<n>-<n>.tmp" leftovers of this store, including the one for its .bad copy, are
    // removed. "config.json.old.tmp" does not fit that form and the profiles leftover belongs to
    // the other store, so both stay.
    WriteBytes(temp.File("config.json.4242-17.tmp"), "{\r\n    \"autoSt");
    WriteBytes(temp.File("config.json.bad.4242-18.tmp"), "");
    WriteBytes(temp.File("config.json.old.tmp"), "the user's own");
    WriteBytes(temp.File("profiles.json.4242-19.tmp"), "the other store's");
    std::string bytes;
    ASSERT_EQ(file.Load(temp.Folder(), bytes), LoadResult::Read);
    EXPECT_EQ(StoreTest::OtherEntries(temp.Path(),
                                      {"config.json", "config.json.old.tmp", "profiles.json.4242-19.tmp"}),
              "");
    EXPECT_EQ(bytes, kUserText);
}

} // namespace
