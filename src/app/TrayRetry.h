#pragma once
// When a tray icon that the notification area refused is tried again, and when a hidden
// window comes out because it has no icon. Early in a logon Explorer refuses icons while
// it is busy, and its "TaskbarCreated" broadcast may have gone out before our window
// existed, so it never comes again: without retries a copy started hidden (the Run key, a
// logon task) would run with neither window nor icon, out of the user's reach.
// The host tries again when the delay it is given has passed (a window timer) and at once
// on "TaskbarCreated". Times are milliseconds on one steady clock. Main thread only.
class TrayRetry final {
public:
    // A failing add is tried every 2 s for the first 2 minutes of the failure, then every
    // 30 s, for as long as it fails.
    static constexpr double kFastPeriodMs = 2000.0;
    static constexpr double kFastSpanMs = 120000.0;
    static constexpr double kSlowPeriodMs = 30000.0;
    // A hidden window whose icon was not added within this time of start-up is shown.
    static constexpr double kReachableWithinMs = 60000.0;

    // The first add is tried at nowMs.
    void Started(double nowMs);
    // An add or re-add failed at nowMs: how long to wait before the next try.
    double Failed(double nowMs);
    // The icon is in the notification area.
    void Succeeded();
    // True once, at the first failure past kReachableWithinMs when the icon has never been
    // added and the window is hidden: the host shows the window then.
    bool ShowWindowNow(double nowMs, bool windowVisible);

private:
    double startMs = 0.0;
    double failingSinceMs = -1.0; // < 0: not failing
    bool everAdded = false;
    bool reachabilityDecided = false; // the one look at the first minute is done
};
