/*
 * Tests the file helpers: WriteFileAtomic writes through a temporary file and then replaces the
 * target, ReadFileBytes reads a whole file up to an optional size limit, and MoveFileReplacing
 * moves a file over another. A failure comes back as a FileResult that names the failing step, and
 * can tell a missing file or a file over the limit. No test may leave a temporary file beside the
 * target, and IsLeftoverTemporary must recognise exactly the names that TemporaryNameFor makes. A
 * concurrent test checks that a reader only ever sees one whole version.
 */
#include "StoreTestSupport.h"
#include "core/config/AtomicFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using StoreTest::ReadBytes;
using StoreTest::TempFolder;
using StoreTest::WriteBytes;

class AtomicFileTest : public ::testing::Test {
protected:
    // The folder is created up front because WriteFileAtomic does not create a missing folder, as
    // ReportsMissingFilesAsNotFound shows.
    AtomicFileTest() { std::filesystem::create_directories(temp.Path()); }
    std::wstring Target() const { return temp.File("data.json").wstring(); }

    TempFolder temp;
};

TEST_F(AtomicFileTest, WritesExactBytesAndReplacesThePreviousFile) {
    // Binary content: CR LF stays as is, NUL and Ctrl-Z are data, not terminators.
    const std::string first = "first\r\nline";
    // The length 7 is passed so the embedded NUL is kept; a plain literal would end the string at
    // it.
    const std::string second("x\0y\x1a\r\n\n", 7);
    ASSERT_TRUE(Core::WriteFileAtomic(Target(), first));
    EXPECT_EQ(ReadBytes(temp.File("data.json")), first);
    ASSERT_TRUE(Core::WriteFileAtomic(Target(), second));

    std::string read;
    ASSERT_TRUE(Core::ReadFileBytes(Target(), read));
    EXPECT_EQ(read, second);
    // An empty write is allowed and reads back as an empty file, not as a missing one.
    ASSERT_TRUE(Core::WriteFileAtomic(Target(), ""));
    EXPECT_TRUE(Core::ReadFileBytes(Target(), read));
    EXPECT_EQ(read, "");
    EXPECT_EQ(StoreTest::OtherEntries(temp.Path(), {"data.json"}), "");
}

TEST_F(AtomicFileTest, ReportsMissingFilesAsNotFound) {
    std::string read = "stale";
    const Core::FileResult missing = Core::ReadFileBytes(Target(), read);
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.NotFound());
    // A failed read clears the output instead of leaving the old text in it.
    EXPECT_EQ(read, "");

    const std::wstring inMissingFolder = (temp.Path() / "absent" / "data.json").wstring();
    const Core::FileResult write = Core::WriteFileAtomic(inMissingFolder, "x");
    EXPECT_FALSE(write.ok);
    EXPECT_TRUE(write.NotFound());
    // A missing folder makes the write fail at the open step, before any replace is tried.
    EXPECT_STREQ(write.step, "open");
}

TEST_F(AtomicFileTest, FailedReplaceLeavesTheTargetAndNoTemporaryFile) {
    // The target is a folder holding a file: the final replace must fail, touch neither,
    // and take its temporary file away.
    WriteBytes(temp.File("data.json") / "inside.txt", "keep me");
    const Core::FileResult result = Core::WriteFileAtomic(Target(), "new content");
    EXPECT_FALSE(result.ok);
    EXPECT_STREQ(result.step, "replace");
    EXPECT_NE(result.systemError, 0u);
    EXPECT_EQ(ReadBytes(temp.File("data.json") / "inside.txt"), "keep me");
    EXPECT_EQ(StoreTest::OtherEntries(temp.Path(), {"data.json"}), "");
}

TEST_F(AtomicFileTest, FileOverTheLimitIsNotRead) {
    const std::string atLimit(1000, 'x');
    WriteBytes(temp.File("data.json"), atLimit);
    std::string read = "stale";
    // The limit is inclusive: 1000 bytes read at a limit of 1000, while 1001 bytes give TooLarge
    // and an emptied output.
    EXPECT_TRUE(Core::ReadFileBytes(Target(), read, 1000));
    EXPECT_EQ(read, atLimit);

    WriteBytes(temp.File("data.json"), atLimit + "y");
    const Core::FileResult over = Core::ReadFileBytes(Target(), read, 1000);
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.problem, Core::FileProblem::TooLarge);
    EXPECT_EQ(read, "");
}

TEST_F(AtomicFileTest, MoveReplacesTheTargetWithoutReadingIt) {
    WriteBytes(temp.File("data.json"), "kept aside");
    WriteBytes(temp.File("data.json.bad"), "older");
    // An existing .bad file is overwritten; the source name is gone afterwards, so reading it
    // reports not found.
    ASSERT_TRUE(Core::MoveFileReplacing(Target(), Target() + L".bad"));
    EXPECT_EQ(ReadBytes(temp.File("data.json.bad")), "kept aside");
    std::string read;
    EXPECT_TRUE(Core::ReadFileBytes(Target(), read).NotFound());
}

TEST(LeftoverTemporary, MatchesOnlyTheNamesTheWriterMakes) {
    const struct {
        const wchar_t* entry;
        bool leftover;
    } cases[] = {
        {L"config.json.1234-5.tmp", true},
        {L"config.json.bad.1-1.tmp", true},
        {L"config.json", false},
        {L"config.json.bad", false},
        {L"config.json.tmp", false},
        {L"config.json.old.tmp", false},
        {L"config.json.12-.tmp", false},
        {L"config.json.-3.tmp", false},
        {L"config.json.1-2-3.tmp", false},
        {L"config.json.1-2.tmp.txt", false},
        {L"config.jsonx.1-2.tmp", false},
        {L"profiles.json.1-2.tmp", false},
        {L"config.json.bad.bad.1-2.tmp", false},
    };
    // Only the base name, at most one ".bad", then ".<digits>-<digits>.tmp" counts as a leftover;
    // another base, an extra suffix or a missing digit group does not.
    for (const auto& c : cases) {
        EXPECT_EQ(Core::IsLeftoverTemporary(L"config.json", c.entry), c.leftover)
            << std::filesystem::path(c.entry).string();
    }
    // Names made by TemporaryNameFor, both for the file and for its .bad, must match, which keeps
    // the pattern and the writer in step.
    EXPECT_TRUE(Core::IsLeftoverTemporary(L"config.json", Core::TemporaryNameFor(L"config.json", 77, 3)));
    EXPECT_TRUE(Core::IsLeftoverTemporary(L"config.json", Core::TemporaryNameFor(L"config.json.bad", 77, 3)));
}

TEST_F(AtomicFileTest, ReaderNeverSeesAPartialFile) {
    // While one thread keeps replacing the file, another reads it: every read must be one
    // whole version. An in-place rewrite shows empty or truncated files here.
    const std::string a(256 * 1024, 'a');
    // The two versions differ in size and byte, so a mix of them shows up as a wrong length or as
    // mixed content.
    const std::string b(192 * 1024, 'b');
    ASSERT_TRUE(Core::WriteFileAtomic(Target(), a));
    std::atomic<bool> done{false};
    std::atomic<int> failedWrites{0};
    std::thread writer([&] {
        for (int i = 0; i < 40; ++i) {
            // Alternates between b and a, so each write replaces the other version; a refused
            // write is counted, not treated as a failure of the test.
            if (!Core::WriteFileAtomic(Target(), i % 2 ? a : b))
                failedWrites.fetch_add(1);
        }
        done = true;
    });
    int reads = 0;
    int torn = 0;
    while (!done) {
        std::string read;
        // A read that fails is not counted as torn; only a successful read whose content is
        // neither version is.
        if (Core::ReadFileBytes(Target(), read) && read != a && read != b)
            ++torn;
        ++reads;
    }
    writer.join();
    // Windows may refuse a replace while the reader holds the file open; the file must
    // stay whole either way.
    EXPECT_EQ(torn, 0) << "of " << reads << " reads, " << failedWrites << " refused replaces";
    // At least one of the 40 writes must succeed, or the test would prove nothing about concurrent
    // replaces.
    EXPECT_LT(failedWrites.load(), 40) << "some replaces must get through";
    EXPECT_EQ(StoreTest::OtherEntries(temp.Path(), {"data.json"}), "");
}

} // namespace
