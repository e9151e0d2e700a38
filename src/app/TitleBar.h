#pragma once
// Which DWM window attribute gives the window a dark title bar on a Windows build: pure,
// so that every build is tested natively (Wine draws no DWM title bar at all).
#include <vector>

namespace TitleBar {

// DWMWA_USE_IMMERSIVE_DARK_MODE is 20 from Windows 10 2004 (build 19041) on; 1809 and 1903
// to 1909 (builds 17763 to 19040) know the same switch as 19, and refuse 20. Builds before
// 1809 have none. The attributes to try, in order, until one is accepted; for an unknown
// build (0: the version could not be read) both, newest first.
std::vector<unsigned long> DarkModeAttributes(unsigned long build);

} // namespace TitleBar
