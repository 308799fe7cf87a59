package com.brimtaro.Tumblewick;

// The host's native-bridge class: how the host calls into the game.
public final class TumblewickBridge {
    private TumblewickBridge() {}

    public static native void ScaleMyView(String percent);
    public static native void isAdColonyAdAvailable();
    public static native void AdColonyVideoShown();
}
