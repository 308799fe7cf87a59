package org.twengine.lib;

import harness.HostCalls;

// The engine's helper: paths, inspection, and the platform message box as a dialog.
public final class TwHelper {
    private TwHelper() {}

    public static native void nativeSetPaths(String filesDir, String assetsDir);
    public static native void nativeSetInspection(boolean on);
    public static native void nativeSetFixedFrameTime(double seconds);
    public static native String nativeDump();
    public static native void nativeShutdown();

    public static void showDialog(String title, String message) {
        HostCalls.record("showDialog:" + title + "|" + message);
    }
}
