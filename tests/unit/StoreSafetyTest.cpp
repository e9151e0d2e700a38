// Both stores, through their real load and save, with real files: what the user had on
// disk survives a file that was too large, unreadable or rejected, and a save that was
// cut short leaves nothing behind at the next start.
#include "StoreTestSupport.h"
#include "core/config/AppConfig.h"
#include "core/games/ProfileStore.h"

#include <gtest/gtest.h>

namespace {

using StoreTest::ReadBytes;
using StoreTest::TempFolder;
using StoreTest::WriteBytes;

// For each store: its file name, a text holding user data, a test that tells that data from the
// defaults, and a change that survives a reload.
template <typename Store> struct Traits;

template <> struct Traits<Core::AppConfig> {
    static constexpr const char* kFile = "config.json";
    // Both values differ from the defaults (autoStart is false there, and the client id is
    // normally generated), so HoldsUserData is true only if this text was loaded.
    static std::string UserText() { return R"({"autoStart": true, "telemetry_client_id": "0E2E0000-0000-4000-8000-0000000000AB"})"; }
    static bool HoldsUserData(const Core::AppConfig& c) {
        return c.autoStart || c.telemetry_client_id == "0E2E0000-0000-4000-8000-0000000000AB";
    }
    // benchmarkRunning is false by default, so a reload that finds it true proves the changed
    // store was saved.
    static void Change(Core::AppConfig& c) { c.benchmarkRunning = true; }
    static bool Changed(const Core::AppConfig& c) { return c.benchmarkRunning; }
};

template <> struct Traits<Core::ProfileStore> {
    static constexpr const char* kFile = "profiles.json";
    static std::string UserText() { return R"([{"process": "mine.exe", "name": "Mine", "resMs": 2.0}])"; }
    static bool HoldsUserData(const Core::ProfileStore& s) {
        return !s.profiles.empty() && s.profiles.front().process == L"mine.exe";
    }
    // Change appends a profile and Changed checks the last one, so Changed can be true only if the
    // appended entry was saved and read back.
    static void Change(Core::ProfileStore& s) { s.profiles.push_back({L"new.exe", L"New", 1.0}); }
    static bool Changed(const Core::ProfileStore& s) { return s.profiles.back().process == L"new.exe"; }
};

template <typename Store> class StoreSafety : public ::testing::Test {
protected:
    // The suffix joins the whole file name, so ".bad" gives config.json.bad and ".7312-4.tmp"
    // gives config.json.7312-4.tmp.
    std::filesystem::path File(const std::string& suffix = "") const {
        return temp.File(Traits<Store>::kFile).string() + suffix;
    }
    std::string OnDisk(const std::string& suffix = "") const { return ReadBytes(File(suffix)); }
    // The file and its .bad copy are the only names allowed, so any temporary file left behind
    // shows up in the result.
    std::string Others() const {
        return StoreTest::OtherEntries(temp.Path(),
                                       {Traits<Store>::kFile, std::string(Traits<Store>::kFile) + ".bad"});
    }
    // A fresh store loading from disk, as at a new start of the program.
    Store Reload() const {
        Store store;
        store.LoadFrom(temp.Folder());
        return store;
    }

    TempFolder temp;
};

using Stores = ::testing::Types<Core::AppConfig, Core::ProfileStore>;
TYPED_TEST_SUITE(StoreSafety, Stores);

TYPED_TEST(StoreSafety, OversizedFileIsKeptAsBadAndTheDefaultsLoad) {
    // Valid JSON, padded past 1 MiB: it must not be read (nor loaded) at all.
    std::string big = Traits<TypeParam>::UserText();
    // Inserting after the first character keeps the text valid JSON, so only its size can make it
    // fail.
    big.insert(1, 2 * 1024 * 1024, ' ');
    WriteBytes(this->File(), big);
    TypeParam store = this->Reload();
    EXPECT_FALSE(Traits<TypeParam>::HoldsUserData(store));
    EXPECT_TRUE(this->OnDisk() == big) << "loading writes nothing";

    store.SaveTo(this->temp.Folder());
    EXPECT_TRUE(this->OnDisk(".bad") == big);
    // The save wrote the defaults in place of the moved file, so a reload still finds no user
    // data.
    EXPECT_FALSE(Traits<TypeParam>::HoldsUserData(this->Reload()));
    EXPECT_EQ(this->Others(), "");
}

TYPED_TEST(StoreSafety, RejectedFileWhoseCopyCannotBeMadeDoesNotStopSaving) {
    // Truncated JSON, which the store rejects on load.
    WriteBytes(this->File(), "{ cut sho");
    WriteBytes(this->File(".bad") / "inside", "a folder where the copy would go");
    TypeParam store = this->Reload();
    store.SaveTo(this->temp.Folder());
    Traits<TypeParam>::Change(store);
    store.SaveTo(this->temp.Folder());
    EXPECT_TRUE(Traits<TypeParam>::Changed(this->Reload()));
    // The folder in the copy's place is left as it was, while the saves still went through.
    EXPECT_EQ(ReadBytes(this->File(".bad") / "inside"), "a folder where the copy would go");
}

TYPED_TEST(StoreSafety, TemporaryFilesOfASaveCutShortGoAtTheNextStart) {
    WriteBytes(this->File(), Traits<TypeParam>::UserText());
    // The first nine characters stand for a write cut short.
    WriteBytes(this->File(".7312-4.tmp"), Traits<TypeParam>::UserText().substr(0, 9));
    WriteBytes(this->File(".bad.7312-5.tmp"), "");
    EXPECT_TRUE(Traits<TypeParam>::HoldsUserData(this->Reload()));
    EXPECT_EQ(this->Others(), "");
}

TYPED_TEST(StoreSafety, FileThatCouldNotBeReadIsNeverReplacedUnread) {
    WriteBytes(this->File(), Traits<TypeParam>::UserText());
    // A denied read, as an ACL or another user's file gives (root reads everything, so
    // natively only a fake can deny it).
    bool deny = true;
    TypeParam store;
    // `deny` is captured by reference, so setting it to false later lets every read through
    // without installing a new reader.
    store.file.read = [&deny](const std::wstring& path, std::string& bytes, std::uint64_t maxBytes) {
        if (!deny)
            return Core::ReadFileBytes(path, bytes, maxBytes);
        Core::FileResult r;
        r.problem = Core::FileProblem::Denied;
        return r;
    };
    store.LoadFrom(this->temp.Folder());
    EXPECT_FALSE(Traits<TypeParam>::HoldsUserData(store));
    Traits<TypeParam>::Change(store);
    store.SaveTo(this->temp.Folder());
    // Neither the default wait nor SaveWait::Briefly lets a save replace a file whose read was
    // denied.
    store.SaveTo(this->temp.Folder(), Core::SaveWait::Briefly);
    EXPECT_EQ(this->OnDisk(), Traits<TypeParam>::UserText());
    EXPECT_EQ(store.SaveFailure(), "Access to " + std::string(Traits<TypeParam>::kFile) + " was denied");

    deny = false; // readable again: kept as .bad, then replaced
    store.SaveTo(this->temp.Folder());
    EXPECT_EQ(store.SaveFailure(), "");
    EXPECT_EQ(this->OnDisk(".bad"), Traits<TypeParam>::UserText());
    EXPECT_TRUE(Traits<TypeParam>::Changed(this->Reload()));
    EXPECT_EQ(this->Others(), "");
}

} // namespace
