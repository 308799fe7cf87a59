package org.twengine.lib;

// The host message bridge's Java side: messages for the game's registered selectors.
public final class TwMessageBridge {
    private TwMessageBridge() {}

    public static native void nativeReceive(String json);
}
