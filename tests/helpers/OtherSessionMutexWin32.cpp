// Stands in for Quorvane in another user's session, as a copy of this session meets it:
// it holds the single-instance mutex's name in the machine-wide namespace (Global\), with
// a security descriptor that lets nobody else open it, and has no window here. A copy of
// this session must run regardless. It prints "ready" and leaves after the given seconds.
//   OtherSessionMutexWin32 SECONDS
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const DWORD seconds = argc > 1 ? static_cast<DWORD>(std::atoi(argv[1])) : 30;
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    ACL acl;
    InitializeAcl(&acl, sizeof acl, ACL_REVISION); // empty: no access for anyone
    SetSecurityDescriptorDacl(&descriptor, TRUE, &acl, FALSE);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
    HANDLE mutex = CreateMutexW(&attributes, TRUE, L"Global\\Quorvane_SingleInstance_v1");
    if (mutex == nullptr) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    Sleep(seconds * 1000);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    return 0;
}
