// A link or the download is opened off the interface thread, on a thread of its own that
// has COM initialised as ShellExecute documents it (apartment-threaded, OLE 1 DDE off).
#include "ui/OpenAddress.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

namespace {

struct Seen {
    DWORD thread = 0;
    std::wstring address;
    HRESULT apartmentQuery = E_FAIL;
    APTTYPE apartment = APTTYPE_CURRENT;
    HRESULT initialisedAgain = E_FAIL;
    bool callerWaited = false; // the caller was still inside the call while this ran
};

TEST(OpenAddress, OpensOnAThreadOfItsOwnInASingleThreadedApartment) {
    auto release = std::make_shared<std::promise<void>>();
    auto seen = std::make_shared<std::promise<Seen>>();
    std::shared_future<void> released = release->get_future().share();
    std::future<Seen> result = seen->get_future();

    Ui::OpenAddressWith("https://example.invalid/caf\xC3\xA9", [released, seen](const std::wstring& address) {
        Seen s;
        s.thread = GetCurrentThreadId();
        s.address = address;
        APTTYPEQUALIFIER qualifier{};
        s.apartmentQuery = CoGetApartmentType(&s.apartment, &qualifier);
        // The same initialisation again is "already done" (S_FALSE); another apartment
        // model would be refused with RPC_E_CHANGED_MODE.
        s.initialisedAgain = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        if (SUCCEEDED(s.initialisedAgain)) CoUninitialize();
        // An opening is slow (a browser starting): the caller must not wait for it. Run on
        // the caller's thread, this would wait here for a release that never comes.
        s.callerWaited = released.wait_for(std::chrono::seconds(5)) != std::future_status::ready;
        seen->set_value(s);
    });
    release->set_value();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const Seen s = result.get();
    EXPECT_FALSE(s.callerWaited);
    EXPECT_NE(s.thread, GetCurrentThreadId());
    EXPECT_EQ(s.address, L"https://example.invalid/caf\u00E9");
    ASSERT_EQ(s.apartmentQuery, S_OK);
    EXPECT_TRUE(s.apartment == APTTYPE_STA || s.apartment == APTTYPE_MAINSTA) << s.apartment;
    EXPECT_EQ(s.initialisedAgain, S_FALSE);
}

TEST(OpenAddress, AnEmptyAddressOpensNothing) {
    bool called = false;
    Ui::OpenAddressWith("", [&called](const std::wstring&) { called = true; });
    Sleep(200);
    EXPECT_FALSE(called);
}

} // namespace
