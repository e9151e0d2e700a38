// A settings file its owner cannot read (mode 000): the real permission check, which
// root bypasses; StoreSafetyTest covers the same rule through a fake reader.
#include "StoreTestSupport.h"
#include "core/config/AppConfig.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(StoreFilePosix, FileWithoutReadPermissionIsNeverReplaced) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads a file of mode 000";
    StoreTest::TempFolder temp;
    const std::string user = R"({"autoStart": true})";
    StoreTest::WriteBytes(temp.File("config.json"), user);
    std::filesystem::permissions(temp.File("config.json"), std::filesystem::perms::none);

    Core::AppConfig config;
    config.LoadFrom(temp.Folder());
    EXPECT_FALSE(config.autoStart);
    config.SaveTo(temp.Folder());
    EXPECT_EQ(config.SaveFailure(), "Access to config.json was denied");

    std::filesystem::permissions(temp.File("config.json"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(StoreTest::ReadBytes(temp.File("config.json")), user);
    config.SaveTo(temp.Folder());
    EXPECT_EQ(StoreTest::ReadBytes(temp.File("config.json.bad")), user);
}

} // namespace
