// Saves that fail reach the user: the controller tries them again from the frame, never
// sleeping, and shows one toast per run of failures; a rejected file whose .bad copy
// cannot be made stops nothing. Real files; a fake reader stands in for a file that
// another program keeps from being read.
#include "ControllerTestSupport.h"

namespace {

using ControllerTest::ControllerFixture;

class SaveReport : public ControllerFixture {
protected:
    // The settings loaded again, as at start-up, through `read`.
    void ReloadConfig(Core::StoreFile::Reader read = Core::ReadFileBytes) {
        Core::AppConfig& config = Config();
        config = Core::AppConfig{};
        config.file.read = std::move(read);
        config.file.busyWaitMs = 0;
        config.Load();
    }
    // The toast the controller raised since the last call, if any.
    std::string TakeToast() {
        std::string shown = ToastTitle().empty() ? "" : ToastTitle() + ": " + ToastMessage();
        ToastSlot().title.clear();
        ToastSlot().message.clear();
        return shown;
    }
};

TEST_F(SaveReport, CopyOfARejectedFileIsTriedOnceAndSavingGoesOn) {
    StoreTest::WriteBytes(folder.File("config.json"), "{ \"autoStart\": tru");
    StoreTest::WriteBytes(folder.File("config.json.bad") / "inside", "a folder where the copy would go");
    ReloadConfig();

    controller.ApplyResolution(0.5);
    TakeToast();
    controller.CheckSaves(1000);
    EXPECT_EQ(TakeToast(), "Old settings not kept: Access to config.json.bad was denied");
    EXPECT_NE(ConfigFile().find("\"lastResolutionMs\": 0.5,"), std::string::npos);

    controller.ApplyResolution(0.75);
    TakeToast();
    for (std::uint64_t t = 2000; t <= 4000; t += 1000)
        controller.CheckSaves(t);
    EXPECT_EQ(TakeToast(), "");
    EXPECT_NE(ConfigFile().find("\"lastResolutionMs\": 0.75,"), std::string::npos);
}

TEST_F(SaveReport, FailingSaveIsTriedAgainEachSecondAndReportedOnce) {
    const std::string user = R"({"autoStart": true})";
    StoreTest::WriteBytes(folder.File("config.json"), user);
    auto held = std::make_shared<bool>(true);
    auto reads = std::make_shared<int>(0);
    ReloadConfig([held, reads](const std::wstring& path, std::string& bytes, std::uint64_t maxBytes) {
        ++*reads;
        if (!*held)
            return Core::ReadFileBytes(path, bytes, maxBytes);
        Core::FileResult r;
        r.problem = Core::FileProblem::Busy;
        return r;
    });

    controller.ApplyResolution(0.5);
    TakeToast();
    controller.CheckSaves(10000);
    EXPECT_EQ(TakeToast(), "") << "a file held for a moment raises no alarm";
    const int readsBefore = *reads;
    controller.CheckSaves(11000);
    EXPECT_EQ(TakeToast(), "Settings not saved: config.json is in use by another program");
    controller.CheckSaves(11500);
    controller.CheckSaves(12000);
    EXPECT_EQ(*reads, readsBefore + 2) << "one try per second";
    EXPECT_EQ(TakeToast(), "") << "reported once";
    EXPECT_EQ(ConfigFile(), user);

    *held = false;
    controller.CheckSaves(13000);
    EXPECT_EQ(TakeToast(), "");
    EXPECT_EQ(StoreTest::ReadBytes(folder.File("config.json.bad")), user);
    EXPECT_NE(ConfigFile().find("\"lastResolutionMs\": 0.5,"), std::string::npos);

    *held = true; // a new run of failures is reported again
    StoreTest::WriteBytes(folder.File("config.json"), user);
    Config().Load();
    controller.ApplyResolution(0.25);
    TakeToast();
    controller.CheckSaves(14000);
    controller.CheckSaves(15000);
    EXPECT_EQ(TakeToast(), "Settings not saved: config.json is in use by another program");
}

TEST_F(SaveReport, UnreadableFileOutlivesTheRun) {
    const std::string user = R"([{"process": "mine.exe", "name": "Mine", "resMs": 2.0}])";
    StoreTest::WriteBytes(folder.File("profiles.json"), user);
    {
        Controller runController;
        runController.LoadStores();
        // Read again as at start-up, with the file kept from being read this time.
        Core::ProfileStore& runProfiles = ControllerAccess::Profiles(runController);
        runProfiles.file.read = [](const std::wstring&, std::string&, std::uint64_t) {
            Core::FileResult r;
            r.problem = Core::FileProblem::Denied;
            return r;
        };
        runProfiles.Load();
        runController.AddProfile({L"new.exe", L"New", 1.0});
    } // the last save of the run, with its short wait
    EXPECT_EQ(StoreTest::ReadBytes(folder.File("profiles.json")), user);
}

} // namespace
