"""Fails when an executable imports a function that Windows 10 1507 (the first Windows 10)
does not have: such a program does not even start there. Functions of later Windows
versions must be looked up at run time.

Also fails when it imports a DLL that is not on Windows' list of known DLLs: Windows looks
for such a DLL in the program's folder first, so a file of that name planted beside the
program (in Downloads, say) would run before any of the program's code. Those DLLs are
delay-loaded from System32 instead. Usage: check_imports.py OBJDUMP EXE..."""
import subprocess
import sys

# Introduced with Windows 10 1607 or later (user32, kernel32, shcore), by name.
NEWER_THAN_1507 = {
    "SetProcessDpiAwarenessContext", "GetDpiForWindow", "GetDpiForSystem", "AdjustWindowRectExForDpi",
    "GetSystemMetricsForDpi", "SystemParametersInfoForDpi", "EnableNonClientDpiScaling",
    "SetThreadDpiAwarenessContext", "GetThreadDpiAwarenessContext", "GetWindowDpiAwarenessContext",
    "GetAwarenessFromDpiAwarenessContext", "AreDpiAwarenessContextsEqual", "IsValidDpiAwarenessContext",
    "GetDpiFromDpiAwarenessContext", "SetThreadDpiHostingBehavior", "GetSystemDpiForProcess",
    "SetThreadDescription", "GetThreadDescription",
}

# HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\KnownDLLs on Windows 10 (lower case),
# and ntdll, which every process has loaded before its imports are bound.
KNOWN_DLLS = {
    "advapi32.dll", "clbcatq.dll", "combase.dll", "comdlg32.dll", "coml2.dll", "difxapi.dll", "gdi32.dll",
    "gdiplus.dll", "imagehlp.dll", "imm32.dll", "kernel32.dll", "msctf.dll", "msvcrt.dll", "normaliz.dll",
    "nsi.dll", "ole32.dll", "oleaut32.dll", "psapi.dll", "rpcrt4.dll", "sechost.dll", "setupapi.dll",
    "shcore.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "wldap32.dll", "ws2_32.dll", "ntdll.dll",
}


def imports(objdump, exe):
    out = subprocess.run([objdump, "-p", exe], capture_output=True, text=True, check=True).stdout
    dll, found = None, []
    for line in out.splitlines():
        if "DLL Name:" in line:
            dll = line.split("DLL Name:")[1].strip()
        elif dll and line.startswith("\t") and len(line.split()) >= 3 and line.split()[0].isalnum():
            found.append((dll, line.split()[-1]))
    return found


def main():
    objdump, exes = sys.argv[1], sys.argv[2:]
    bad = []
    for exe in exes:
        listed = imports(objdump, exe)
        if not listed:
            bad.append(f"{exe}: no import table read")
            print(bad[-1])
        newer = [f"{exe}: {dll}!{name}" for dll, name in listed if name in NEWER_THAN_1507]
        unknown = sorted({f"{exe}: {dll}" for dll, _ in listed if dll.lower() not in KNOWN_DLLS})
        for line in newer:
            print("imported directly, absent on Windows 10 1507:", line)
        for line in unknown:
            print("imported directly, not a known DLL (searched beside the program first):", line)
        bad += newer + unknown
    print(f"{len(exes)} executable(s) checked, {len(bad)} problem(s)")
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
