package org.twengine.lib;

import harness.HostCalls;

// The engine's activity as the host extends it: the interstitial ad call.
public class TwActivity {
    public static void showInterstitialAd() {
        HostCalls.record("showInterstitialAd");
    }
}
